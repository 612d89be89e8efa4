/*
 * Loads a malformed string table with its log output routed to the engine, then checks the log
 * text and the engine's lifetime. The table holds its own engine reference, so the engine outlives
 * the test's release and goes away with the table.
 */
#include "screensaver/engine/qtm_log_link.h"
#include "screensaver/engine/resources/string_table.h"
#include "screensaver/engine/tests/engine_fixture.h"
#include "screensaver/ph/file_system.h"

using QtmLogLinks = EngineTest;

TEST_F(QtmLogLinks, StringTableLogsThroughTheEngineAndHoldsAReference)
{
    useQtmForEngineLogLinks();
    engine->System_SetString(qtm_state::LogFile, windowsPath("engine.log").c_str());
    folder.write("strings.txt", "[NOT A TABLE]\nname = \"value\"\n");
    const std::string savedBase = ph::FileSystem::instance()->basePath();
    ph::FileSystem::instance()->setBasePath(folder.path());
    {
        StringTable table = StringTable::load("strings.txt");
        EXPECT_EQ(table.head(), nullptr);
        EXPECT_NE(folder.read("engine.log").find("String table strings.txt has incorrect format."),
                  std::string::npos);
        // The table's reference keeps the engine alive past ours.
        engine->Release();
        EXPECT_NE(QTM_Impl::instance(), nullptr);
    }
    // Leaving the block destroyed the table and with it the last reference.
    EXPECT_EQ(QTM_Impl::instance(), nullptr);
    ph::FileSystem::instance()->setBasePath(savedBase);
    setEngineLogLinkSource(nullptr);
    engine = QTM::create();  // for the fixture's own release
}
