#pragma once

#include <gtest/gtest.h>

#include <optional>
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

/// The site of the Failure that `run` throws; none when it throws none.
template <class Run>
std::optional<Site> failureSite(Run&& run) {
  try {
    run();
  } catch (const Failure& failure) {
    return failure.site;
  }
  return std::nullopt;
}

/// The Failure that `run` throws, with its detail; none when it throws none.
template <class Run>
std::optional<Failure> failureOf(Run&& run) {
  try {
    run();
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace morvik
