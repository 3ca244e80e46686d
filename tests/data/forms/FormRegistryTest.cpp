// What open windows publish for the rules: the latest window of a class is
// found, a closed one is gone, named refresh actions reach every window that has them.
#include "data/forms/FormRegistry.h"

#include <gtest/gtest.h>
#include <optional>

using namespace orbela;

TEST(FormRegistry, WindowsArePublishedWhileTheyAreOpen)
{
    EXPECT_EQ(data::FindForm("TfmLPokladna"), nullptr);
    EXPECT_EQ(data::FormCaption("TfmLPokladna"), QString());
    std::vector<QString> log;
    std::optional<data::TFormPublication> first(std::in_place, data::TFormEntry{
        "TfmLPokladna", [] { return QStringLiteral("Pokladna"); }, [] { return QStringLiteral("PP"); }, {},
        {{"RefreshNavigator", [&log] { log.push_back("first"); }}}});
    {
        data::TFormPublication second({"TfmLBanka", [] { return QStringLiteral("Banka"); }, {}, {},
                                       {{"RefreshNavigator", [&log] { log.push_back("second"); }},
                                        {"RefreshList", [&log] { log.push_back("list"); }}}});
        ASSERT_NE(data::FindForm("tfmlpokladna"), nullptr);
        EXPECT_EQ(data::FindForm("TfmLPokladna")->NavigatorSeries(), "PP");
        EXPECT_EQ(data::FormCaption("TfmLBanka"), "Banka");
        EXPECT_EQ(data::RefreshForms("RefreshNavigator"), 2);
        EXPECT_EQ(log, (std::vector<QString>{"first", "second"}));
        EXPECT_EQ(data::RefreshForms("Nothing"), 0);
    }
    EXPECT_EQ(data::FindForm("TfmLBanka"), nullptr);
    // An action may close its own window.
    log.clear();
    data::TFormPublication closing({"TfmLPZ", {}, {}, {}, {{"RefreshList", [&first] { first.reset(); }}}});
    EXPECT_EQ(data::RefreshForms("RefreshList"), 1);
    EXPECT_EQ(data::FindForm("TfmLPokladna"), nullptr);
    EXPECT_EQ(data::FormCaption("TfmLPZ"), QString());  // published without a caption
}
