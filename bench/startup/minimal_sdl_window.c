/* The least an SDL2 program does to show a 640 x 480 frame as the window program does: a
 * resizable window, a renderer at the screen's logical size, a streaming texture filled and
 * presented once. The floor of the window's start to its first frame. */
#include <SDL.h>

#include <string.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window == NULL ? NULL : SDL_CreateRenderer(window, -1, 0);
  if (renderer == NULL) return 1;
  SDL_RenderSetLogicalSize(renderer, 640, 480);
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 640, 480);
  void* pixels = NULL;
  int pitch = 0;
  if (texture == NULL || SDL_LockTexture(texture, NULL, &pixels, &pitch) != 0) return 1;
  memset(pixels, 0x40, (size_t)pitch * 480);
  SDL_UnlockTexture(texture);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, NULL, NULL);
  SDL_RenderPresent(renderer);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
