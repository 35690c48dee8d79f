// glGetError in the browser. A real WebGL getError waits until the GPU process has run every command
// sent before it (a round trip: milliseconds after a frame's draws or a texture upload with a software
// GPU), and the engine checks for errors after each render pass and each upload. So the context is
// asked at most once a second; the errors emscripten's GL layer finds itself are still told at once.
// An error is then logged up to a second late, at a later check's place.
mergeInto(LibraryManager.library, {
  $zorvaneGLErrorQuery: { last: -Infinity },
  glGetError__deps: ['$GL', '$zorvaneGLErrorQuery'],
  glGetError: function() {
    var own = GL.lastError;
    GL.lastError = 0;
    if (own) return own;
    var now = performance.now();
    if (now - zorvaneGLErrorQuery.last < 1000) return 0;
    zorvaneGLErrorQuery.last = now;
    return GLctx.getError();
  },
});
