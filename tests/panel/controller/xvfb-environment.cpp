// Starts the private X server once for the whole test program.
#include <gtest/gtest.h>

#include <string>

#include "tests/panel/controller/gtk-harness.h"

namespace {

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string why;
    if (!telv::panel::test::StartDisplay(&why)) FAIL() << why;
  }
  void TearDown() override { telv::panel::test::StopDisplay(); }
};

// gtest owns registered environments.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace
