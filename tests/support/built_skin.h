#pragma once
// Test suites on the skin archive and the string bundle built beside the
// test programs: both are loaded once for the suite. A fixture derives from
// BuiltSkinTest and reads storage.
#include <gtest/gtest.h>

#include "skin/archive_key.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "support/test_paths.h"

class BuiltSkinTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(LoadStringBundle(TestBinFile(StringBundleFileName())));
    storage = new ResStorage(TestBinFile("ResStorage.res"), TestBinFile(ArchiveKeyFileName()));
    loaded = storage->Load({});
    ASSERT_TRUE(loaded) << "the built archive does not load: " << storage->LoadError().toStdString();
  }
  static void TearDownTestSuite() {
    delete storage;
    storage = nullptr;
    UnloadStringBundle();
  }

  static inline ResStorage* storage = nullptr;
  static inline bool loaded = false;
};
