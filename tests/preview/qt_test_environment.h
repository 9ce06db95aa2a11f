#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "objects/class_registration.h"

// One QApplication for a whole test program, with the report classes
// registered. Include in one source file of the program and register it:
//   const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
class QtTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "visor_tests";
    static char* argv[] = {name, nullptr};
    FApp = std::make_unique<QApplication>(argc, argv);
    frxRegisterClasses();
  }
  void TearDown() override { FApp.reset(); }

 private:
  std::unique_ptr<QApplication> FApp;
};
