#include "ui/windowframe.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace dravel;

namespace {

// A window and a window manager that frames it: Qt's record, where the X server has the client
// area, and what the rules asked for.
class FakeFrame final : public FrameSource {
public:
    WindowShown shown = WindowShown::Hidden;
    std::optional<QMargins> reported;      // what the window manager reports now
    std::optional<QMargins> onRequest;     // what it reports once asked before the map
    QMargins real = QMargins(4, 24, 4, 4); // the frame it puts around the window
    bool serverKnown = true;               // whether the window system can be asked
    bool canPosition = true;
    QRect client = QRect(0, 0, 362, 357);
    QPoint onScreen;

    bool requested = false;
    std::vector<QRect> outerAsked;
    std::vector<QRect> clientAsked;
    std::vector<QPoint> moved;

    WindowShown Shown() const override { return shown; }
    std::optional<QMargins> ReportedFrame() const override { return reported; }
    std::optional<QPoint> ClientOnScreen() const override
    {
        return serverKnown ? std::optional<QPoint>(onScreen) : std::nullopt;
    }
    QRect Client() const override { return client; }
    int LeastCoordinate() const override { return -32768; }
    int MostCoordinate() const override { return 32767; }
    bool CanPosition() const override { return canPosition; }
    void RequestFrame() override
    {
        requested = true;
        if (onRequest)
            reported = onRequest;
    }
    void PlaceOuter(const QPoint &frame, const QSize &size) override
    {
        outerAsked.emplace_back(frame, size);
        client = QRect(frame, size);
        onScreen = frame + QPoint(real.left(), real.top()); // the frame's corner goes there
    }
    void PlaceClient(const QRect &rect) override
    {
        clientAsked.push_back(rect);
        client = rect;
        onScreen = rect.topLeft();
    }
    void MoveClient(const QPoint &at) override
    {
        moved.push_back(at);
        onScreen = at;
    }

    // The frame shows: mapped and reported.
    void Framed()
    {
        shown = WindowShown::Normal;
        reported = real;
    }
};

// Steps until the rules want no more, at most limit steps; how many there were.
int StepsUntilIdle(FrameRules &rules, int limit = 10000)
{
    int steps = 0;
    while (steps < limit && rules.Step())
        ++steps;
    return steps;
}

QRect ClientIn(const QRect &outer, const QMargins &frame)
{
    return outer.marginsRemoved(frame);
}

} // namespace

TEST(FrameRules, AFrameNotYetKnownLeavesTheFirstPlacementAloneUntilTheWaitEnds)
{
    FakeFrame window;
    FrameRules rules(window);
    const QRect outer(60, 90, 420, 400);
    rules.Place(outer);
    // Through Qt, the frame's corner at the place asked, the whole size for the client.
    ASSERT_EQ(window.outerAsked, std::vector<QRect>{outer});
    EXPECT_EQ(rules.WantedOuter(), outer);
    window.shown = WindowShown::Normal;
    EXPECT_EQ(StepsUntilIdle(rules), FrameRules::FrameSteps);
    EXPECT_TRUE(window.clientAsked.empty());
    EXPECT_TRUE(window.moved.empty());
    EXPECT_FALSE(rules.Busy());
}

TEST(FrameRules, AFrameThatArrivesLateIsAppliedWholeOnceItMakesSense)
{
    // What the window manager reports before its real frame: nothing, nothing at all, and the
    // negative margins of kwin's 1 by 1 wrapper.
    const std::vector<std::optional<QMargins>> before = {
        std::nullopt, QMargins(), QMargins(-1, -1, -1, -1), QMargins(0, -24, 0, 0)};
    for (const std::optional<QMargins> &early : before) {
        SCOPED_TRACE(early ? early->top() : 1000);
        FakeFrame window;
        FrameRules rules(window);
        const QRect outer(60, 90, 420, 400);
        rules.Place(outer);
        window.shown = WindowShown::Normal;
        window.reported = early;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(rules.Step());
        EXPECT_FALSE(rules.KnownFrame());
        EXPECT_TRUE(window.clientAsked.empty());
        window.reported = window.real;
        EXPECT_TRUE(rules.Step());
        EXPECT_EQ(window.clientAsked, std::vector<QRect>{ClientIn(outer, window.real)});
        EXPECT_EQ(rules.Outer(), outer);
        EXPECT_EQ(StepsUntilIdle(rules), FrameRules::SettledSteps - 1);
        EXPECT_TRUE(window.moved.empty());
    }
}

TEST(FrameRules, TheHoldPutsBackTheWindowManagersLatePlacementNeverTheUsersMove)
{
    const QMargins frame(4, 24, 4, 4);
    const QRect outer(60, 90, 420, 400);
    const QPoint target = ClientIn(outer, frame).topLeft();
    const QPoint before(500, 300); // where the window manager had mapped the window
    struct Case {
        const char *what;
        QPoint movedTo;
        bool putBack;
    };
    const Case cases[] = {
        {"back where it was mapped", before, true},
        {"its frame's corner where the client was to be", target + QPoint(4, 24), true},
        {"lifted by its frame", target - QPoint(4, 24), true},
        {"lifted by its title bar", target - QPoint(0, 24), true},
        {"moved by the user", target + QPoint(37, 11), false},
        {"moved by the user a pixel", target + QPoint(1, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrame window;
        window.Framed();
        window.onScreen = before;
        FrameRules rules(window);
        rules.Place(outer);
        ASSERT_EQ(window.onScreen, target);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(rules.Step());
        window.onScreen = c.movedTo;
        EXPECT_EQ(rules.Step(), c.putBack);
        if (c.putBack) {
            EXPECT_EQ(window.moved, std::vector<QPoint>{target});
            EXPECT_EQ(StepsUntilIdle(rules), FrameRules::SettledSteps - 1);
        } else {
            EXPECT_TRUE(window.moved.empty());
            EXPECT_FALSE(rules.Busy());
            // Over: not even a later move of the window manager is undone, and the window's
            // place is the user's.
            window.onScreen = before;
            EXPECT_FALSE(rules.Step());
            EXPECT_TRUE(window.moved.empty());
            EXPECT_EQ(rules.Outer().topLeft(), before - QPoint(4, 24));
        }
    }
}

TEST(FrameRules, TheHoldEndsWithinItsLimitAgainstAWindowManagerThatKeepsMovingIt)
{
    FakeFrame window;
    window.Framed();
    window.onScreen = QPoint(500, 300);
    FrameRules rules(window);
    rules.Place(QRect(60, 90, 420, 400));
    window.onScreen = QPoint(500, 300);
    int steps = 0;
    while (rules.Step()) {
        window.onScreen = QPoint(500, 300); // back where it was, every time
        ASSERT_LE(++steps, FrameRules::HoldSteps);
    }
    EXPECT_EQ(window.moved.size(), static_cast<std::size_t>(FrameRules::HoldSteps));
}

TEST(FrameRules, EveryCoordinateSentStaysInTheWindowSystemsRange)
{
    const QMargins frame(1, 20, 1, 1);
    struct Case {
        QPoint outer;
        QPoint client;
    };
    const Case cases[] = {
        {{32767, 32748}, {32767, 32767}}, // past the end the client would wrap to the other
        {{32767, 32767}, {32767, 32767}},     {{32766, 32747}, {32767, 32767}}, // just fits
        {{-32768, -32768}, {-32767, -32748}}, {{-32769, 40000}, {-32768, 32767}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.outer.x() << "," << c.outer.y());
        FakeFrame window;
        window.real = frame;
        window.Framed();
        window.onScreen = QPoint(500, 300);
        FrameRules rules(window);
        rules.Place(QRect(c.outer, QSize(300, 380)));
        ASSERT_EQ(window.clientAsked.size(), 1u);
        EXPECT_EQ(window.clientAsked[0], QRect(c.client, QSize(298, 359)));
        window.onScreen = QPoint(500, 300); // the window manager's late placement
        rules.Step();
        EXPECT_EQ(window.moved, std::vector<QPoint>{c.client});
    }
}

TEST(FrameRules, CentringIsByTheOuterFrame)
{
    const QRect screen(0, 0, 1024, 768);
    const QMargins frame(1, 24, 1, 1);
    const QSize client(362, 357);
    const QSize outer = client.grownBy(frame);
    const QPoint centred((1024 - outer.width()) / 2, (768 - outer.height()) / 2);
    const QPoint clientCentred((1024 - client.width()) / 2, (768 - client.height()) / 2);
    struct Case {
        const char *what;
        bool answersRequest;
        std::optional<QMargins> guess;
    };
    const Case cases[] = {
        {"the frame asked for before the map", true, std::nullopt},
        {"the frame known only after the map", false, std::nullopt},
        {"guessed from another window, then its own", false, QMargins(2, 30, 2, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrame window;
        window.real = frame;
        window.client = QRect(QPoint(0, 0), client);
        if (c.answersRequest)
            window.onRequest = frame;
        FrameRules rules(window);
        rules.Centre(screen, c.guess);
        EXPECT_TRUE(window.requested);
        if (!c.answersRequest) {
            const QMargins guess = c.guess.value_or(QMargins());
            EXPECT_EQ(window.outerAsked,
                      std::vector<QRect>{QRect(CentredIn(screen, client.grownBy(guess)), client)});
            window.Framed();
            EXPECT_TRUE(rules.Step());
        }
        ASSERT_FALSE(window.clientAsked.empty());
        EXPECT_EQ(window.clientAsked.back().topLeft(), centred + QPoint(1, 24));
        EXPECT_EQ(window.clientAsked.back().size(), client);
        window.Framed();
        EXPECT_EQ(rules.Outer(), QRect(centred, outer));
        for (const QRect &asked : window.clientAsked)
            EXPECT_NE(asked.topLeft(), clientCentred);
    }
}

TEST(FrameRules, AMaximisedStartIsCentredByItsFrameWhenRestored)
{
    const QRect screen(0, 0, 1024, 768);
    FakeFrame window;
    window.real = QMargins(0, 27, 0, 0);
    window.client = QRect(0, 0, 364, 357);
    FrameRules rules(window);
    rules.CentreWhenRestored(screen);
    // Taken for normal for a moment as it maps, before the window manager maximises it: not a
    // restore.
    window.shown = WindowShown::Normal;
    window.reported = window.real;
    rules.StateChanged();
    for (int i = 0; i < 2 * FrameRules::RestingSteps; ++i)
        EXPECT_FALSE(rules.Step());
    EXPECT_TRUE(window.clientAsked.empty());
    window.shown = WindowShown::Maximised;
    window.reported = window.real;
    window.client = QRect(0, 27, 1024, 741);
    window.onScreen = window.client.topLeft();
    EXPECT_FALSE(rules.Step());
    EXPECT_TRUE(rules.Busy());
    // Restored by the user, first where the window manager remembers the window from before.
    window.shown = WindowShown::Normal;
    window.client = QRect(330, 205, 364, 357);
    window.onScreen = QPoint(20, 20);
    rules.StateChanged();
    // Centred once the window manager's restore has come to rest.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rules.Step());
    window.onScreen = window.client.topLeft();
    for (int i = 0; i < FrameRules::RestingSteps; ++i)
        EXPECT_TRUE(rules.Step());
    EXPECT_TRUE(window.clientAsked.empty());
    EXPECT_TRUE(rules.Step());
    const QPoint frameAt((1024 - 364) / 2, (768 - 384) / 2);
    const QPoint centred = frameAt + QPoint(0, 27);
    EXPECT_EQ(window.clientAsked, std::vector<QRect>{QRect(centred, QSize(364, 357))});
    // The window manager's own restore, late: back where it had the window, or centred by the
    // client area alone, each put back.
    for (const QPoint late : {QPoint(330, 205), QPoint((1024 - 364) / 2, (768 - 357) / 2)}) {
        window.onScreen = late;
        EXPECT_TRUE(rules.Step());
        EXPECT_EQ(window.moved.back(), centred);
    }
}

TEST(FrameRules, WithoutPositionsOnlyTheSizeIsApplied)
{
    FakeFrame window;
    window.canPosition = false;
    window.serverKnown = false;
    window.Framed();
    window.client = QRect(7, 8, 100, 100);
    FrameRules rules(window);
    rules.Place(QRect(60, 90, 420, 400));
    EXPECT_EQ(window.clientAsked, std::vector<QRect>{QRect(7, 8, 412, 372)});
    EXPECT_FALSE(rules.Step());
}
