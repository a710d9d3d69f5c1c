// The page's script with the entry that holds the worker and the engine inside it, for esbuild.
import { createEngine } from 'pocketknight/inline';
import { run } from './consumer.js';

run(createEngine);
