// The engine's WebAssembly module, downloaded and compiled once by the page and handed to
// every worker, which then only instantiates it: no worker downloads, compiles or optimises
// the code again (the compiled code, optimised tiers included, is shared).
import createEngine from './engine/draveth_engine.js';

let compiled = null;

// An engine over a compiled module (the page's own, or the one a worker was handed).
export function engineFrom(module) {
  return createEngine({
    instantiateWasm(imports, receiveInstance) {
      WebAssembly.instantiate(module, imports)
        .then((instance) => receiveInstance(instance, module))
        .catch((error) => console.error(`the engine did not start: ${error}`));
      return {};
    },
  });
}

// The page: compiles the module and starts its own engine (the form checks, the cursor).
export async function loadEngine() {
  compiled = await WebAssembly.compileStreaming(
    fetch(new URL('./engine/draveth_engine.wasm', import.meta.url)));
  return engineFrom(compiled);
}

// A worker running the engine over the page's compiled module (after loadEngine).
export function engineWorker() {
  const worker = new Worker('engine-worker.js', { type: 'module' });
  worker.postMessage({ type: 'engine', module: compiled });
  return worker;
}
