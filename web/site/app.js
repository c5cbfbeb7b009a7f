// The page: two views over one engine (the cursor readout runs here; analyses and batch
// parts run in workers).
import { loadEngine } from './engine-module.js';
import { setUpAnalyzeView } from './analyze-view.js';
import { setUpBatchView } from './batch-view.js';

const $ = (id) => document.getElementById(id);

function selectView(name) {
  for (const [tab, view] of [['tabAnalyze', 'viewAnalyze'], ['tabBatch', 'viewBatch']]) {
    const on = view === name;
    $(tab).setAttribute('aria-selected', String(on));
    $(view).hidden = !on;
  }
}

$('tabAnalyze').addEventListener('click', () => selectView('viewAnalyze'));
$('tabBatch').addEventListener('click', () => selectView('viewBatch'));

const engine = await loadEngine();
setUpAnalyzeView(engine);
setUpBatchView(engine);
document.body.dataset.ready = 'true';
