// The page's script with the package's default entry, which vite and webpack bundle with its files.
import { createEngine } from 'pocketknight';
import { run } from './consumer.js';

run(createEngine);
