#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "host/failure.h"

namespace morvik {

/// Runs `run`, which must end through a Failure with `number`.
template <class Run>
void expectFailure(ErrorNumber number, Run&& run, std::string_view what = {}) {
  try {
    run();
    ADD_FAILURE() << "no failure: " << what;
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number, number) << what;
  }
}

}  // namespace morvik
