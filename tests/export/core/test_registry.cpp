// Provider registry, provider lifetime and engine start-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "EngineFixture.h"
#include "FakeExportProvider.h"

namespace kv::testing {
namespace {

using Registry = ExportEngineTest;

// Kinds of the registered classes in registration order, for comparing the registry before and
// after.
std::vector<int> RegisteredKinds() {
  std::vector<int> kinds;
  for (const TcxExportProviderClass& c : TcxExport::RegisteredProviders()) kinds.push_back(c.ExportKind());
  return kinds;
}

TEST_F(Registry, DuplicateKindOrClassOrEmptyClassIsRefusedAndChangesNothing) {
  const std::vector<int> before = RegisteredKinds();
  ASSERT_TRUE(TcxExport::RegisterProvider(FakeClass<TFakeExportProvider<41>>("TFake41")));
  ASSERT_TRUE(TcxExport::RegisterProvider(FakeClass<TFakeCacheProvider<42>>("TFake42")));

  // Same kind, other class.
  EXPECT_FALSE(TcxExport::RegisterProvider(FakeClass<TFakeCacheProvider<41>>("TOther41")));
  // Same class again (its kind is taken too, but the class test alone must refuse it).
  TcxExportProviderClass same = FakeClass<TFakeExportProvider<41>>("TFake41");
  same.Kind = 43;
  EXPECT_FALSE(TcxExport::RegisterProvider(same));
  // No class at all.
  EXPECT_FALSE(TcxExport::RegisterProvider(TcxExportProviderClass{}));

  // Only the two accepted kinds are appended; the refused calls left the list as it was.
  std::vector<int> expected = before;
  expected.push_back(41);
  expected.push_back(42);
  EXPECT_EQ(RegisteredKinds(), expected);
  // Kind 41 still resolves to the first class registered for it.
  EXPECT_EQ(TcxExport::FindProviderClass(41).ClassName, "TFake41");
}

TEST_F(Registry, UnsupportedKindNamesTheKind) {
  try {
    // With no class for kind 5, creation raises EcxExportData whose text carries the kind.
    TcxExport::CreateProvider(5, "/tmp/x.out");
    FAIL() << "no error";
  } catch (const EcxExportData& e) {
    EXPECT_STREQ(e.what(), "不支持导出类型: 5");
  }
  EXPECT_THROW(TcxExport::FindProviderClass(-1), EcxExportData);
}

TEST_F(Registry, MessagesComeFromTheInstalledLookup) {
  // The installed lookup receives the resource string, and its result becomes the message template
  // in which %1 is replaced by the kind.
  InitExportEngine([](const TcxResourceString& r) { return std::string("unsupported kind %1 (") + r.Name + ")"; },
                   nullptr);
  try {
    TcxExport::FindProviderClass(7);
    FAIL() << "no error";
  } catch (const EcxExportData& e) {
    EXPECT_STREQ(e.what(), "unsupported kind 7 (scxUnsupportedExport)");
  }
  // Here the number is put into the resource's own text, untouched by the installed lookup.
  EXPECT_EQ(FormatExportMessage(scxInvalidRowIndex.Text, -3), "行号 -3 超出范围");
}

TEST_F(Registry, CreateProviderFindsTheFirstClassOfTheKindAndSharesOwnership) {
  ASSERT_TRUE(TcxExport::RegisterProvider(FakeClass<TFakeExportProvider<51>>("TFake51")));
  ASSERT_TRUE(TcxExport::RegisterProvider(FakeClass<TFakeCacheProvider<52>>("TFake52")));
  TFakeLog::Events().clear();
  // Alive is shared with other tests, so the checks compare against this starting value.
  const int alive = TFakeLog::Alive();
  {
    std::shared_ptr<TcxCustomExportProvider> object = TcxExport::CreateProvider(52, "C:\\out/dir\\list.html");
    EXPECT_EQ(object->TargetName(), u"C:\\out/dir\\list.html");  // a backslash is part of a name
    auto provider = std::dynamic_pointer_cast<IcxExportProvider>(object);
    auto cache = std::dynamic_pointer_cast<IcxCellInternalCache>(object);
    ASSERT_TRUE(provider && cache);
    // Dropping the class pointer does not destroy the provider, since the cast pointers share its
    // ownership.
    object.reset();
    EXPECT_EQ(TFakeLog::Alive(), alive + 1);  // the interface references keep it
    provider->Finish();
    provider.reset();
    EXPECT_EQ(TFakeLog::Alive(), alive + 1);
  }
  // The last reference, cache, went out of scope at the brace, which destroyed the provider.
  EXPECT_EQ(TFakeLog::Alive(), alive);
  // The hook ran once, before destruction, while the manager was still held.
  EXPECT_EQ(TFakeLog::Events(), (std::vector<std::string>{"Finish", "DoBeforeDestroy 52 1"}));

  auto plain = TcxExport::CreateProvider(51, "/tmp/a.txt");
  // Kind 51 is the plain fake, so only the export interface cast succeeds.
  EXPECT_EQ(std::dynamic_pointer_cast<IcxCellInternalCache>(plain), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<IcxExportProvider>(plain), nullptr);
}

TEST_F(Registry, ConstructorErrorsPassThroughUnchanged) {
  ASSERT_TRUE(TcxExport::RegisterProvider(FakeClass<TFakeExportProvider<61>>("TFake61")));
  // The constructor's EFCreateError reaches the caller as it is, not wrapped in EcxExportData.
  EXPECT_THROW(TcxExport::CreateProvider(61, "fail"), EFCreateError);
}

TEST_F(Registry, StartUpRunsTheHandedUnitsOnceInTheirOrder) {
  // Static so that the capture-free unit lambdas can reach it; cleared because it outlives the
  // test.
  static std::vector<int> calls;
  calls.clear();
  SetExportProviderUnits({
      [] {
        calls.push_back(1);
        TcxExport::RegisterProvider(FakeClass<TFakeExportProvider<71>>("TFake71"));
      },
      [] {
        calls.push_back(2);
        TcxExport::RegisterProvider(FakeClass<TFakeExportProvider<72>>("TFake72"));
      },
  });
  // Shutting the engine down first makes the next start-up run the units just set.
  ResetEngine();
  EnsureExportEngine();
  EnsureExportEngine();  // a second start-up changes nothing
  // Clearing the list after start-up does not undo what the units registered.
  SetExportProviderUnits({});
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(RegisteredKinds(), (std::vector<int>{71, 72}));
  EXPECT_TRUE(ExportEngineInitialized());

  // After a shut-down the next start-up runs the list it has then.
  ResetEngine();
  EnsureExportEngine();
  EXPECT_EQ(calls.size(), 2u);
  // The shut-down also emptied the registry, and the now empty unit list registers nothing.
  EXPECT_TRUE(RegisteredKinds().empty());
}

TEST_F(Registry, StartUpKeepsAHostsInitialisation) {
  ResetEngine();
  InitExportEngine([](const TcxResourceString&) { return std::string("translated"); },
                   [](TColor) -> uint32_t { return 0x123456; });
  EnsureExportEngine();
  // The lookup and colour resolver installed before start-up stay in force after it.
  EXPECT_EQ(cxGetResourceString(scxIllegalWidth), "translated");
  EXPECT_EQ(ResolveExportColor(clWindow), 0x123456u);
  ResetEngine();
  // Shutting down restores the built-in message text.
  EXPECT_EQ(cxGetResourceString(scxIllegalWidth), "非法的列宽");
}

}  // namespace
}  // namespace kv::testing
