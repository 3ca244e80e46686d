#include <gtest/gtest.h>

#include "platform/db/Session.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ui/Application.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    // The program's own application: no exception leaves an event's delivery.
    orbela::ui::TApplication app(argc, argv);
    // A box shown while the data layer has a transaction open fails the test
    // (the scripted message service asks this hook before every box).
    orbela::ui::IsTransactionOpen = [] { return orbela::db::AnyTransactionOpen(); };
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
