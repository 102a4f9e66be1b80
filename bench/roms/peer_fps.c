/* The peer's frame rate on one cartridge, for tandra_rom_bench: runs FRAMES frames of the
 * cartridge headless, rendering into a buffer, and prints frames a second on one line; prints
 * "refused" when the peer does not take the cartridge. Only the library's public API is used. */

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <mgba/core/core.h>
#include <mgba/core/log.h>

/* The peer reports through its logger; the measurement wants none of it on the terminal. */
static void Quiet(struct mLogger* logger, int category, enum mLogLevel level, const char* format, va_list args) {
  (void)logger;
  (void)category;
  (void)level;
  (void)format;
  (void)args;
}

static double Seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  if (argc != 4 || argv[1][0] != '-') {
    fprintf(stderr, "usage: tandra_peer_fps --fps CARTRIDGE FRAMES\n");
    return 2;
  }
  const char* path = argv[2];
  const long frames = strtol(argv[3], NULL, 10);
  struct mLogger quiet = {Quiet, NULL};
  mLogSetDefaultLogger(&quiet);

  struct mCore* core = mCoreFind(path);
  if (!core) {
    puts("refused");
    return 0;
  }
  if (!core->init(core)) {
    puts("refused");
    return 0;
  }
  mCoreInitConfig(core, NULL);
  unsigned width = 0, height = 0;
  core->desiredVideoDimensions(core, &width, &height);
  color_t* video = calloc((size_t)width * height, sizeof(color_t));
  core->setVideoBuffer(core, video, width);
  if (!mCoreLoadFile(core, path)) {
    puts("refused");
    return 0;
  }
  core->reset(core);

  const double start = Seconds();
  for (long i = 0; i < frames; ++i) core->runFrame(core);
  const double elapsed = Seconds() - start;
  printf("%.1f\n", (double)frames / elapsed);

  core->deinit(core);
  free(video);
  return 0;
}
