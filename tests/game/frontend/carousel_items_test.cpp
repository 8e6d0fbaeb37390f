// The carousel entries: their layout, their lock states, the weapon-kind panels, the drag
// adapters and the panel opener.

#include <gtest/gtest.h>

#include "carousel_fixture.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/ui/panel_switcher.h"

namespace {

using engine::Log;
using frontend_testing::CarouselFixture;
using game::DataCentre;
using game::MyWidgetCarouselItemHorizontal;
using game::MyWidgetCarouselItemVertical;

class CarouselItemsTest : public CarouselFixture {};

// The product is cut, not rounded: 0.99 x 8 = 7.92 gives 7 and 0.5 x 3 = 1.5 gives 1. A depth of 1
// gives the count itself, one past the last index of that many items.
TEST(SiblingIndexFromDepth, IsDepthTimesCountTowardZero) {
    struct Case {
        float depth;
        int count, index;
    };
    for (const Case c : {Case{0.75f, 8, 6}, Case{0.99f, 8, 7}, Case{1.0f, 5, 5}, Case{0, 5, 0},
                         Case{0.5f, 3, 1}}) {
        EXPECT_EQ(game::SiblingIndexFromDepth(c.depth, c.count), c.index) << c.depth;
    }
}

// The entry is created after eight siblings and so starts at index 8. Depth 0.75 with a count of 8
// moves it to 6. The scale applies to x and y, while z stays at 1.
TEST_F(CarouselItemsTest, LayoutPlacesScalesAndOrdersTheEntryAmongItsSiblings) {
    auto& parent = Child("Row");
    for (int i = 0; i < 8; ++i) Child("Sibling" + std::to_string(i), &parent);
    auto& entry = Child("Entry", &parent).AddComponent<MyWidgetCarouselItemHorizontal>();
    entry.UpdateScrollViewItems(120, 0.75f, 3, 8, -40, 0.8f);
    EXPECT_EQ(entry.transform().localPosition(), (engine::Vector3{120, -40, 1}));
    EXPECT_EQ(entry.transform().localScale(), (engine::Vector3{0.8f, 0.8f, 1}));
    EXPECT_EQ(entry.transform().GetSiblingIndex(), 6);
    // The entry fills in its transform during the layout call, so nothing has to assign it
    // beforehand.
    EXPECT_EQ(entry.mTrs.get(), &entry.transform());
}

TEST_F(CarouselItemsTest, AnEntryIsWhiteAndPressableOnlyWhenCentredAndUnlocked) {
    BuildCarousel(2);
    auto& level = *entries[0];
    auto& environment = *entries[1];
    // Turns the second level entry into an environment entry, so that one row covers both unlock
    // tables.
    environment.isLevel1 = false;
    environment.isEnvironment = true;
    environment.buttonId = 1;
    struct Case {
        MyWidgetCarouselItemHorizontal* entry;
        bool unlocked, centred, pressable;
    };
    const Case cases[] = {
        {&level, true, true, true},         {&level, true, false, false},
        {&level, false, true, false},       {&environment, true, true, true},
        {&environment, false, true, false}, {&environment, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry->gameObject().name() + (c.unlocked ? " unlocked" : " locked") +
                     (c.centred ? " centred" : " off-centre"));
        // The level entry has id 0 and the environment entry id 1, so these are the two slots they
        // look at. Both are set in each case, whichever entry is being tried.
        DataCentre::UnlockLevels1.at(0) = c.unlocked;
        DataCentre::UnlockEnvironment.at(1) = c.unlocked;
        c.entry->SetSelectState(c.centred);
        EXPECT_EQ(Pressable(*c.entry), c.pressable);
        EXPECT_EQ(White(*c.entry), c.pressable);
        if (!c.pressable) {
            EXPECT_EQ(c.entry->GetComponent<engine::RawImage>()->color, engine::Color::grey());
        }
    }

    // Both flags: the level result counts; neither: never changed.
    environment.isLevel1 = true;  // level 1 is locked, environment 1 unlocked
    DataCentre::UnlockLevels1.at(1) = false;
    DataCentre::UnlockEnvironment.at(1) = true;
    environment.SetSelectState(true);
    EXPECT_FALSE(Pressable(environment));
    environment.isLevel1 = environment.isEnvironment = false;
    environment.SetSelectState(false);
    EXPECT_FALSE(Pressable(environment));
}

// Entry 1 is unlocked but starts off-centre, and entry 3 gets centred but is locked. Each lacks
// one of the two conditions, so neither may be pressable then.
TEST_F(CarouselItemsTest, TheCarouselGreysEveryEntryButTheUnlockedCentre) {
    DataCentre::UnlockLevels1.at(1) = true;  // levels 0 and 1 unlocked
    auto& row = BuildCarousel(4);
    StepFrames(1);
    ASSERT_EQ(row.centerIndex(), 0);
    EXPECT_EQ(std::vector<bool>({Pressable(*entries[0]), Pressable(*entries[1]),
                                 Pressable(*entries[2]), Pressable(*entries[3])}),
              (std::vector<bool>{true, false, false, false}));

    entries[1]->OnClickWidgetButton();  // the scene wires the button's click to this
    // Longer than the fixture's tween of 0.2 s, so the move has ended and the select states are
    // settled.
    StepSeconds(0.3);
    EXPECT_EQ(row.centerIndex(), 1);
    EXPECT_TRUE(Pressable(*entries[1]));
    EXPECT_FALSE(Pressable(*entries[0]));

    row.MoveToCenter(3);  // locked, even when centred
    StepSeconds(0.3);
    EXPECT_FALSE(Pressable(*entries[3]));
    EXPECT_FALSE(White(*entries[3]));
}

// An id beyond the table must neither throw out of the call nor unlock the entry. No frame is
// stepped, because the starting carousel would set the state again and could add to the error
// count.
TEST_F(CarouselItemsTest, ABadButtonIdIsLoggedAndTheEntryStaysLocked) {
    BuildCarousel(1);
    entries[0]->buttonId = 10;
    entries[0]->SetSelectState(true);
    EXPECT_FALSE(Pressable(*entries[0]));
    EXPECT_EQ(Log::ErrorCount(), 1u);
}

TEST_F(CarouselItemsTest, DragAdaptersFeedTheCarouselTheyWereGiven) {
    auto& row = BuildCarousel(3);
    // The adapters receive their carousel when it starts, so without this frame the pointer
    // checked below would still be unset.
    StepFrames(1);
    auto* adapter = entries[0]->GetComponent<game::UDragCarouselViewHorizontal>().get();
    ASSERT_EQ(adapter->carouselScrollView.get(), &row);  // handed over at the carousel's start

    int endsSeen = 0;
    adapter->AddTrigger(engine::EventTriggerType::EndDrag,
                        [&](engine::PointerEventData&) { ++endsSeen; });
    engine::PointerEventData e;
    adapter->OnBeginDrag(e);
    // Dragging left moves the row forward: -130 over a cell width of 100 gives a position of +1.3.
    // Letting go then settles on the nearest entry, which is 1.
    e.delta = {-130, 0};  // left by 1.3 cells
    adapter->OnDrag(e);
    EXPECT_NEAR(row.scrollPosition(), 1.3f, 1e-4f);
    adapter->OnEndDrag(e);
    EXPECT_EQ(endsSeen, 1);  // the trigger's own callbacks still run
    StepSeconds(0.3);
    EXPECT_EQ(row.centerIndex(), 1);

    auto& loose = Child("Loose").AddComponent<game::UDragCarouselViewVertical>();
    loose.OnDrag(e);  // no carousel: nothing to move
    loose.OnEndDrag(e);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

// The panels are kept in the order pistols, shotguns, rocket launchers, so a test can name the
// panel it expects by index.
class WeaponKindTest : public CarouselFixture {
  protected:
    engine::PanelSwitcher* switcher = nullptr;
    engine::Animator* panels[3] = {};

    // The shop's three weapon panels behind one switcher.
    MyWidgetCarouselItemVertical& BuildWeaponKind(int buttonId) {
        switcher = &Child("PanelManager").AddComponent<engine::PanelSwitcher>();
        const char* names[] = {"Pistols", "Shotguns", "RocketLaunchers"};
        for (int i = 0; i < 3; ++i) {
            auto& panel = Child(names[i]);
            panels[i] = &panel.AddComponent<engine::Animator>();
            // The panels start hidden, so finding one active proves that the switcher opened it.
            panel.SetActive(false);
        }
        auto& entry = Child("Kind").AddComponent<MyWidgetCarouselItemVertical>();
        entry.ButtonID = buttonId;
        entry._pistol = panels[0];
        entry._smg = panels[1];
        entry._rocketlauncher = panels[2];
        entry._panelManager = switcher;
        return entry;
    }
};

// Losing the centre opens nothing, and gaining it opens the panel that matches the id. Changing
// the id afterwards is enough to pick another panel, as it is read at each call.
TEST_F(WeaponKindTest, CentringAKindOpensItsPanelOnce) {
    auto& kind = BuildWeaponKind(MyWidgetCarouselItemVertical::kRocketLaunchers);
    kind.SetSelectState(false);
    EXPECT_FALSE(switcher->openPanel());
    kind.SetSelectState(true);
    EXPECT_EQ(switcher->openPanel().get(), panels[2]);
    EXPECT_TRUE(panels[2]->gameObject().activeSelf());
    // Recorded after the first opening. An unchanged index after the second call shows that the
    // open panel was not brought forward again.
    const int siblingBefore = panels[2]->transform().GetSiblingIndex();
    kind.SetSelectState(true);  // already open: nothing changes
    EXPECT_EQ(switcher->openPanel().get(), panels[2]);
    EXPECT_EQ(panels[2]->transform().GetSiblingIndex(), siblingBefore);

    kind.ButtonID = MyWidgetCarouselItemVertical::kPistols;
    kind.SetSelectState(true);
    EXPECT_EQ(switcher->openPanel().get(), panels[0]);
}

// The two failures are treated differently: an id without a panel is ignored silently, while a
// known id with no switcher logs one error and leaves its panel hidden.
TEST_F(WeaponKindTest, AnUnknownKindDoesNothingAndAMissingSwitcherIsLogged) {
    auto& kind = BuildWeaponKind(5);
    kind.SetSelectState(true);
    EXPECT_FALSE(switcher->openPanel());
    EXPECT_EQ(Log::ErrorCount(), 0u);

    kind.ButtonID = MyWidgetCarouselItemVertical::kShotguns;
    kind._panelManager = nullptr;
    kind.SetSelectState(true);
    EXPECT_EQ(Log::ErrorCount(), 1u);
    EXPECT_FALSE(panels[1]->gameObject().activeSelf());
}

TEST_F(WeaponKindTest, ItsButtonCentresItInTheVerticalCarousel) {
    auto& go = Child("Column", &BuildCanvas());
    go.AddComponent<engine::RectTransform>().Stretch();
    auto& column = go.AddComponent<engine::CarouselScrollViewVertical>();
    column.tweenDuration = 0.2f;
    // Called for the switcher and the three panels it creates. The entry it returns lies outside
    // the column, so it is not one of the carousel's items.
    BuildWeaponKind(0);
    MyWidgetCarouselItemVertical* kinds[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto& entryObject = Child("Kind" + std::to_string(i), &go);
        entryObject.AddComponent<engine::RectTransform>();
        entryObject.AddComponent<engine::RawImage>();
        // The button is not assigned to the entry by hand, so the check on uButton below shows
        // that the entry found it by itself.
        entryObject.AddComponent<engine::Button>();
        kinds[i] = &entryObject.AddComponent<MyWidgetCarouselItemVertical>();
        kinds[i]->ButtonID = i;
        kinds[i]->_pistol = panels[0];
        kinds[i]->_smg = panels[1];
        kinds[i]->_rocketlauncher = panels[2];
        kinds[i]->_panelManager = switcher;
    }
    StepFrames(1);
    EXPECT_EQ(switcher->openPanel().get(), panels[0]);  // the start centre opens its panel
    ASSERT_TRUE(kinds[2]->uButton);                     // found and hooked at start
    // Goes through the click event and not a direct call, so it also proves that the entry hooked
    // its handler to the button. The panel then follows from the new centre.
    kinds[2]->uButton->onClick.Invoke();
    StepSeconds(0.3);
    EXPECT_EQ(column.centerIndex(), 2);
    EXPECT_EQ(switcher->openPanel().get(), panels[2]);
}

// Current and selected are compared as objects. While they are the same nothing opens, even though
// the item is hidden; once they differ, the selected one is switched on.
TEST_F(CarouselItemsTest, VerticalScrollingOpensTheSelectedItemUnlessItIsTheCurrentOne) {
    auto& opener = Child("Opener").AddComponent<game::VerticalScrolling>();
    auto& current = Child("Current");
    auto& selected = Child("Selected");
    selected.SetActive(false);
    opener.currentitem = &selected;
    opener.selecteditem = &selected;
    opener.OpenPanel();
    EXPECT_FALSE(selected.activeSelf());
    opener.currentitem = &current;
    opener.OpenPanel();
    EXPECT_TRUE(selected.activeSelf());
}

}  // namespace
