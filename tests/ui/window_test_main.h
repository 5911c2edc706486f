// The window tests share one executable, so that the program's libraries and Qt are linked once
// rather than once a window. Each test class registers itself under its source file's name
// (main_window_test, …); the executable's first argument picks the class to run and everything
// after it goes to Qt Test as usual, so a test function's name still runs that case alone:
//   orvex_window_tests main_window_test loadReportNamesItsLogAndGoesWithTheNextLoad
#pragma once

#include <QObject>
#include <memory>
#include <string_view>

namespace orvex::test {

using WindowTestFactory = std::unique_ptr<QObject> (*)();

// Adds a test class under the stem of the file path given (its __FILE__); returns true so that
// the registration can initialise a variable before main runs.
bool registerWindowTest(std::string_view sourceFile, WindowTestFactory factory);

}  // namespace orvex::test

// In place of QTEST_MAIN: the class runs when the executable is started with its file's name.
#define ORVEX_WINDOW_TEST(TestObject)                                                           \
    namespace {                                                                                 \
    [[maybe_unused]] const bool registeredWindowTest = ::orvex::test::registerWindowTest(       \
        __FILE__, []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); }); \
    }
