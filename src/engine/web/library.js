// SDL 2.26's audio calls these two of emscripten's helpers by name; this emscripten (3.1.6) leaves
// them out of the page unless something asks for them.
mergeInto(LibraryManager.library, {
  bingo_sdl_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
  bingo_sdl_needs: function () {},
});
