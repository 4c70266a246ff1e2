// korvanex-headless: the real program on a virtual platform, driven by an input script.
#include "headless/runner.h"

int main(int argc, char** argv) {
  return korvanex::RunHeadless(argc, argv);
}
