#include "app/Pages.h"

#include "controls/panels/DebuggingLog.h"

PageTable AllPages() {
    const auto blank = PageType::Of<Page>("Kestrove/Controls/BlankScreen.qml");
    return {
        {PageId::MainPage, blank},
        {PageId::DebuggingLog, PageType::Of<DebuggingLog>("Kestrove/Controls/DebuggingLogScreen.qml")},
        {PageId::DummyPage, blank},
        {PageId::NavigationPageDorvant, blank},
        {PageId::BlankPage1, blank},
    };
}
