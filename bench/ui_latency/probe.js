// Installed into a panel's page by the latency benchmark (through the
// program's eval_js control line). It records the page's animation frames
// that follow a change: a mutation of the list, an input in a field, or the
// page becoming visible. Each record holds the frame's time (the
// requestAnimationFrame timestamp, on the page's performance clock) and what
// that frame paints: whether the page is visible, the listed clip ids, the
// pager's text, the search field's value and whether the list is loading.
// The benchmark reads and clears the records after each run.
if (!window.__uiLatency) {
  const probe = (window.__uiLatency = { frames: [], pending: false });
  const snapshot = () => {
    const list = document.querySelector('[role=listbox]');
    const search = document.querySelector('input.search');
    const pager = document.querySelector('.pager .count, header .status');
    return {
      visible: document.visibilityState === 'visible',
      ids: list ? [...list.querySelectorAll('[role=option]')].map((row) => row.id.replace(/^(clip|quick)-/, '')) : [],
      texts: list ? [...list.querySelectorAll('[role=option]')].slice(0, 2).map((row) => row.textContent) : [],
      pager: pager ? pager.textContent.replace(/[^0-9/]/g, '') : '',
      query: search ? search.value : null,
      busy: list ? list.getAttribute('aria-busy') === 'true' : false
    };
  };
  const frame = (time) => {
    probe.pending = false;
    const record = { time, ...snapshot() };
    probe.frames.push(record);
    if (probe.frames.length > 400) probe.frames.splice(0, 200);
    if (probe.wanted && probe.wanted(record)) {
      probe.wanted = null;
      probe.found(record);
    }
  };
  const ask = () => {
    if (probe.pending) return;
    probe.pending = true;
    requestAnimationFrame(frame);
  };
  new MutationObserver(ask).observe(document.documentElement, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: ['aria-busy', 'id']
  });
  document.addEventListener('visibilitychange', ask);
  document.addEventListener('input', ask, true);
  // Arms the wait for the first frame that satisfies `test` (a function of
  // a record): `probe.result` resolves with that record, or with null after
  // `limit` ms.
  probe.arm = (test, limit) => {
    probe.frames = [];
    probe.wanted = test;
    probe.result = new Promise((resolve) => {
      probe.found = resolve;
      setTimeout(() => {
        if (probe.wanted === test) {
          probe.wanted = null;
          resolve(null);
        }
      }, limit);
    });
  };
  // The frame records since the last take, and a fresh start.
  probe.take = () => {
    const frames = probe.frames;
    probe.frames = [];
    return frames;
  };
}
return true;
