/*
 * Runs morvik on the real host and returns its exit status.
 */
#include "app/driver.h"
#include "host/host.h"

int main(int argc, char** argv) {
  return morvik::runMorvik(morvik::hostInvocation(argc, argv), morvik::realHost()->host());
}
