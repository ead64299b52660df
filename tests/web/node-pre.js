// The unit tests under node read the project's own files (fixtures, sources) where the desktop's do:
// the project folder is mounted at its own path before they start.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = process.env.BINGO_SOURCE_DIR;
  if (!root) return;
  FS.mkdirTree(root);
  FS.mount(NODEFS, {root: root}, root);
});
Module.arguments = process.argv.slice(2);
