/* Preloaded into a program that shows SDL2 frames, ends the process as soon as its first frame
 * with pixels is presented: the first SDL_RenderPresent after an SDL_UnlockTexture. So a
 * program that would go on waiting for keys is timed from its start to its first frame. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

static int pixelsWritten = 0;

void SDL_UnlockTexture(void* texture) {
  void (*unlock)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_UnlockTexture");
  unlock(texture);
  pixelsWritten = 1;
}

void SDL_RenderPresent(void* renderer) {
  void (*present)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  present(renderer);
  if (pixelsWritten) _exit(0);
}
