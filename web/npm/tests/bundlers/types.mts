// The package's declarations as a TypeScript consumer uses them, strict, with and without the
// DOM's types: what each call takes and gives, and what it refuses.
import { createEngine, parseInfo, type Info, type SearchResult } from 'pocketknight';
import { createEngine as createInline } from 'pocketknight/inline';

const engine = await createEngine({ book: true, stop: 'restart', wasm: new Uint8Array(0) });
engine.onInfo = (info: Info) => {
  const score: number | undefined = info.score?.cp ?? info.score?.mate;
  const pv: string[] | undefined = info.pv;
  void [score, pv, info.depth, info.multipv, info.string];
};
engine.onLine = (line: string) => void line;
engine.send('position startpos');
const result: SearchResult = await engine.go({ wtime: 1000, btime: 1000, ponder: false });
const move: string | null = result.bestmove;
const reply: string | null = result.ponder;
const line: string = await engine.waitFor(/^bestmove/, { timeout: 100 });
void [move, reply, line, result.info?.nodes, parseInfo(line)?.score];
await createInline({ workerUrl: { href: 'https://example.org/worker.js' } });
// @ts-expect-error a limit is a number
void engine.go({ depth: '4' });
// @ts-expect-error stop is 'flag' or 'restart'
void createEngine({ stop: 'now' });
// @ts-expect-error a score is a number of centipawns or of moves to mate
const words: string = result.info?.score?.cp;
void words;
