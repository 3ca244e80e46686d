#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/db/Session.h"
#include "platform/ui/MessageService.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A box shown while the data layer has a transaction open fails the test
    // (the scripted message service asks this hook before every box).
    orbela::ui::IsTransactionOpen = [] { return orbela::db::AnyTransactionOpen(); };
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
