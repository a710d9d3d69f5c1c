// A web developer's page over the pocketknight package, as a bundler ships it: starts the engine,
// searches a position and leaves what it got (or why it could not) in window.result.
export function run(createEngine) {
  window.result = (async () => {
    try {
      const engine = await createEngine();
      engine.send('position startpos moves e2e4');
      const { bestmove, info } = await engine.go({ depth: 4 });
      engine.terminate();
      return { bestmove, depth: info?.depth ?? null, pv: info?.pv ?? [] };
    } catch (error) {
      return { error: error.message };
    }
  })();
}
