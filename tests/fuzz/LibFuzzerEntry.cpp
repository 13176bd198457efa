// The libFuzzer entry point; VORANDEL_FUZZ_TARGET names the target this program runs.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  return VORANDEL_FUZZ_TARGET(data, size);
}
