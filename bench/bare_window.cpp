// The floor for start-up time and memory: a bare SDL window with an OpenGL 3.3 core context that
// clears and presents one frame, nothing else. It reports the presented frame the same way
// corvale_firstframe does, so startup_bench compares like with like.
//
//   bare_window <fd>   writes one byte to fd once the first frame is presented, then exits
#include <SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const int fd = argc > 1 ? std::atoi(argv[1]) : -1;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  SDL_ShowWindow(window);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  glFinish();
  if (fd >= 0) {
    const char ready = 1;
    if (write(fd, &ready, 1) != 1) return 1;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
