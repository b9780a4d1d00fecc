/*
 * Checks progress scopes through two channels: the journal, whose text lines takeJournal hands
 * over, and observers that record the calls they get. Scopes sit in braces so that their
 * destructors write the close lines before the journal is read. Each position becomes a total in
 * percent, and a nested scope is mapped onto the part of its parent's percentage that the parent's
 * current step or setRange covers. The expected lines therefore pin down both the order of events
 * and this arithmetic.
 */
#include "quilcore/PProgress.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <thread>

namespace {

// Journals what a test does and switches the journal off again.
class PProgressTest : public testing::Test {
 protected:
  void SetUp() override { PProgress::setJournal(true); }
  void TearDown() override { PProgress::setJournal(false); }
  static QStringList lines(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) list.append(QString::fromLatin1(text));
    return list;
  }
};

// The total is the distance covered, whatever the direction: going from 10 to 0 by -4, position 6
// gives 4 of 10, or 40. The third step would reach -2 and is held at 0. A step taken at the end
// still writes its line, as the repeated 100 in the first scope shows.
TEST_F(PProgressTest, StepsStopAtTheEndOfTheRange) {
  {
    PProgress progress(0, 100, 50, false);
    for (int i = 0; i < 3; ++i) progress.nextStep();
  }
  {
    PProgress down(10, 0, -4, true);  // a falling range
    for (int i = 0; i < 3; ++i) down.nextStep();
  }
  EXPECT_EQ(
      PProgress::takeJournal(),
      lines({"open level=1 from=0 to=100 step=50 cancel=0", "step level=1 position=50 total=50",
             "step level=1 position=100 total=100", "step level=1 position=100 total=100", "close level=1",
             "open level=1 from=10 to=0 step=-4 cancel=1", "step level=1 position=6 total=40",
             "step level=1 position=2 total=80", "step level=1 position=0 total=100", "close level=1"}));
}

// Outer stands at 50 with a step of 50, so inner covers 50 to 100. Its position 5 of 10 gives 50 +
// 50 * 0.5 = 75. Innermost then covers 75 to 100, and 1 of 4 gives 75 + 25 / 4 = 81.25. Closing a
// scope writes no step; the parent moves on by its own nextStep.
TEST_F(PProgressTest, NestedScopeCoversTheCurrentStep) {
  {
    PProgress outer(0, 100, 50, false);
    outer.nextStep();
    {
      PProgress inner(0, 10, 5, true);
      inner.nextStep();
      {
        PProgress innermost(0, 4, 1, false);  // covers 75 to 100, the rest of the work
        innermost.nextStep();
      }
      inner.nextStep();
    }
    outer.nextStep();
  }
  EXPECT_EQ(PProgress::takeJournal(),
            lines({"open level=1 from=0 to=100 step=50 cancel=0", "step level=1 position=50 total=50",
                   "open level=2 from=0 to=10 step=5 cancel=1", "step level=2 position=5 total=75",
                   "open level=3 from=0 to=4 step=1 cancel=0", "step level=3 position=1 total=81.25",
                   "close level=3", "step level=2 position=10 total=100", "close level=2",
                   "step level=1 position=100 total=100", "close level=1"}));
}

// Ranges and steps that would lead to a division by zero or an overshoot must still give totals
// between 0 and 100.
TEST_F(PProgressTest, DegenerateArgumentsStayInTheRange) {
  {
    PProgress empty(5, 5, 1, false);  // a range without length counts as done
    empty.nextStep();
    PProgress nested(0, 2, 1, false);  // inside it: nothing left to cover
    nested.nextStep();
  }
  {
    // With a step of 0 the position stays at 0, and the current step covers 0 to 0. That is why
    // the scope nested in it reaches its own end, position 100, and still reports a total of 0.
    PProgress still(0, 100, 0, false);  // the step of a scope over 100 / 0 parts, in integers
    still.nextStep();
    PProgress huge(0, 100, 1e300, false);
    huge.nextStep();
  }
  EXPECT_EQ(PProgress::takeJournal(),
            lines({"open level=1 from=5 to=5 step=1 cancel=0", "step level=1 position=5 total=100",
                   "open level=2 from=0 to=2 step=1 cancel=0", "step level=2 position=1 total=100",
                   "close level=2", "close level=1", "open level=1 from=0 to=100 step=0 cancel=0",
                   "step level=1 position=0 total=0", "open level=2 from=0 to=100 step=1e+300 cancel=0",
                   "step level=2 position=100 total=0", "close level=2", "close level=1"}));
}

// Levels are counted per thread: the scope of the second thread opens at level 1 although mine is
// open, and its total is not squeezed into mine. The journal itself is shared, since the main
// thread reads the lines of both. The join has to come before the reading, so that those lines are
// complete; mine is still open then and has no close line yet.
TEST_F(PProgressTest, EachThreadNestsItsOwnScopes) {
  PProgress mine(0, 100, 50, false);
  std::thread([] {
    PProgress theirs(0, 10, 10, false);
    theirs.nextStep();
  }).join();
  EXPECT_EQ(PProgress::takeJournal(), lines({"open level=1 from=0 to=100 step=50 cancel=0",
                                             "open level=1 from=0 to=10 step=10 cancel=0",
                                             "step level=1 position=10 total=100", "close level=1"}));
  EXPECT_TRUE(PProgress::takeJournal().isEmpty());  // taken
}

TEST_F(PProgressTest, NothingIsJournaledWhileTheJournalIsOff) {
  // SetUp has switched the journal on, so it is switched off here and on again before the reading.
  PProgress::setJournal(false);
  {
    PProgress progress(0, 100, 50, false);
    progress.nextStep();
  }
  PProgress::setJournal(true);
  EXPECT_TRUE(PProgress::takeJournal().isEmpty());
}

// Records what it hears; cancels once a scope of the given level made three steps.
class recordingObserverC : public PProgressObserverBase {
 public:
  recordingObserverC(const char* name, bool handlesTexts) : name_(name), handlesTexts_(handlesTexts) {}
  // The return value tells whether the text is handled; true keeps it from the observers that come
  // later in the order.
  bool onStatusTextChanged(const QString& text, const PProgress& progress) override {
    heard.append(QStringLiteral("%1 text level=%2 %3").arg(name_).arg(progress.level()).arg(text));
    return handlesTexts_;
  }
  bool onStepChanged(double total, const PProgress& progress) override {
    heard.append(QStringLiteral("%1 step level=%2 total=%3").arg(name_).arg(progress.level()).arg(total));
    // Counts steps of cancelLevel alone, so that steps of an outer scope do not bring the cancel
    // nearer.
    if (progress.level() == cancelLevel) ++steps_;
    return false;
  }
  bool onCheckCancel(const PProgress& progress) override {
    heard.append(QStringLiteral("%1 cancel? level=%2").arg(name_).arg(progress.level()));
    return steps_ >= 3;
  }
  bool onEnter(const PProgress& progress) override {
    heard.append(QStringLiteral("%1 enter level=%2").arg(name_).arg(progress.level()));
    return false;
  }
  bool onLeave(const PProgress& progress) override {
    heard.append(QStringLiteral("%1 leave level=%2").arg(name_).arg(progress.level()));
    return false;
  }
  QStringList heard;
  int cancelLevel = 2;

 private:
  QString name_;
  bool handlesTexts_;
  int steps_ = 0;
};

// The range 0 to 2 of 4 gives the nested scope the first 50 percent, so each of its ten steps adds
// 5. The loop asks before every step; the fourth question finds three steps counted and ends it at
// 15.
TEST_F(PProgressTest, ANestedScopeIsCancelledByAnObserverAfterThreeSteps) {
  recordingObserverC observer("o", false);
  observer.activate(1);
  int steps = 0;
  bool outerCanceled = false;
  {
    PProgress overall(0, 4, 1, true);
    overall.setRange(0, 2);
    {
      PProgress parts(0, 10, 1, true);
      while (!parts.isCanceled()) {
        parts.nextStep();
        ++steps;
      }
    }
    // The observer hears no question for level 1, so the answer comes from the cancel already
    // given to the nested scope. It must be read before overall is destroyed.
    outerCanceled = overall.isCanceled();
  }
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(outerCanceled) << "the cancel ends the whole work";
  EXPECT_EQ(observer.heard,
            lines({"o enter level=1", "o enter level=2", "o cancel? level=2", "o step level=2 total=5",
                   "o cancel? level=2", "o step level=2 total=10", "o cancel? level=2",
                   "o step level=2 total=15", "o cancel? level=2", "o leave level=2", "o leave level=1"}));
  EXPECT_EQ(PProgress::takeJournal(),
            lines({"open level=1 from=0 to=4 step=1 cancel=1", "range level=1 from=0 to=2",
                   "open level=2 from=0 to=10 step=1 cancel=1", "step level=2 position=1 total=5",
                   "step level=2 position=2 total=10", "step level=2 position=3 total=15", "close level=2",
                   "close level=1"}));
}

// Fixed was activated last and is asked first; it handles the text, so taskbar misses the first
// one. Steps, enters and leaves return false and reach both observers.
TEST_F(PProgressTest, ObserversHearTextsLastActivatedFirstUntilOneHandlesThem) {
  recordingObserverC taskbar("taskbar", false);
  recordingObserverC fixed("fixed", true);  // drops texts of running scopes
  taskbar.activate(1);
  fixed.activate(1);
  {
    PProgress run(0, 5, 1, false);
    run.setText("Suche wird gestartet");
    run.nextStep();
    // The range 2 to 4 of 5 covers 40 to 80 percent. Writer's done goes to the end of its whole
    // range, not to the 8 set as its current part, and so reports 80.
    run.setRange(2, 4);
    {
      PProgress writer(0, 10, 1, false);
      writer.setRange(0, 8);
      writer.done();
      EXPECT_FALSE(writer.isCanceled()) << "a scope made without cancel";
    }
    // Level 0 takes the observer out: fixed hears neither the second text nor the leave of level
    // 1, and the text now gets through to taskbar.
    fixed.activate(0);
    run.setText("Bericht wird generiert");
  }
  EXPECT_EQ(fixed.heard, lines({"fixed enter level=1", "fixed text level=1 Suche wird gestartet",
                                "fixed step level=1 total=20", "fixed enter level=2",
                                "fixed step level=2 total=80", "fixed leave level=2"}));
  EXPECT_EQ(taskbar.heard,
            lines({"taskbar enter level=1", "taskbar step level=1 total=20", "taskbar enter level=2",
                   "taskbar step level=2 total=80", "taskbar leave level=2",
                   "taskbar text level=1 Bericht wird generiert", "taskbar leave level=1"}));
}

TEST_F(PProgressTest, TheOneValueRangeCoversOneStep) {
  {
    PProgress outer(0, 10, 2, false);
    // A single value means one step from there: 4 with a step of 2 gives the range 4 to 6. Inner
    // then covers 40 to 60 percent and ends at 60.
    outer.setRange(4);
    PProgress inner(0, 1, 1, false);
    inner.nextStep();
  }
  EXPECT_EQ(PProgress::takeJournal(),
            lines({"open level=1 from=0 to=10 step=2 cancel=0", "range level=1 from=4 to=6",
                   "open level=2 from=0 to=1 step=1 cancel=0", "step level=2 position=1 total=60",
                   "close level=2", "close level=1"}));
}

}  // namespace
