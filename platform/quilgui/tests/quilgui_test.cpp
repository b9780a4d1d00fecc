// The GUI library stand-in: forms by name, window settings, the grouped combo box and the
// progress observers, in an offscreen application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "quilgui/ComboboxHeaderItemDelegate.h"
#include "quilgui/ComboboxHeaderProxyModel.h"
#include "quilgui/DefaultObserverDelegate.h"
#include "quilgui/PApplication.h"
#include "quilgui/PTaskbarProgressObserver.h"

namespace {

// Two dialog classes that share an object name, one with a state of its own.
class firstDialogC : public QDialog {
  Q_OBJECT
 public:
  firstDialogC() { setObjectName("dlgOptions"); }
  QByteArray state = "initial";
 public slots:
  QByteArray saveState() const { return state; }
  void restoreState(const QByteArray& value) { state = value; }
};

class secondDialogC : public QDialog {
  Q_OBJECT
 public:
  secondDialogC() { setObjectName("dlgOptions"); }
};

// Gives each test its own empty user folder, so that settings stored by one never reach the next.
class quilGuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(user_.isValid());
    qputenv("TAVORIN_USER", user_.path().toLocal8Bit());
  }
  void TearDown() override { qunsetenv("TAVORIN_USER"); }
  QTemporaryDir user_;
};

TEST_F(quilGuiTest, FormsLoadByNameFromTheResourcesAndOtherNamesGiveNull) {
  QWidget parent;
  QWidget* form = QuilApp()->createWidget("forms:testForm.ui", &parent, false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->parent(), &parent);
  EXPECT_EQ(form->windowTitle(), "Testformular");
  EXPECT_NE(form->findChild<QLineEdit*>("txtName"), nullptr);
  // Each name stops createWidget at a check: the first at opening the resource, the next two at
  // the missing prefix, the last at the empty file name.
  for (const char* name : {"forms:missing.ui", "testForm.ui", ":/forms/testForm.ui", "forms:"}) {
    EXPECT_EQ(QuilApp()->createWidget(name, &parent, false), nullptr) << name;
  }
}

TEST_F(quilGuiTest, WindowGeometryAndStateAreKeptPerClassAndObjectName) {
  {
    // The block destroys the first dialog, so what the second one shows below can only come from
    // windows.cfg.
    firstDialogC dialog;
    dialog.setGeometry(40, 50, 320, 210);
    dialog.state = "stored";
    QuilApp()->saveWindow(&dialog);
  }
  firstDialogC again;
  again.resize(100, 100);
  QuilApp()->setupWindow(&again);
  EXPECT_EQ(again.size(), QSize(320, 210));
  EXPECT_EQ(again.state, "stored");
  // Another class of the same object name has nothing stored.
  secondDialogC other;
  other.resize(100, 100);
  QuilApp()->setupWindow(&other);
  EXPECT_EQ(other.size(), QSize(100, 100));
  // Without a user folder nothing is kept.
  qunsetenv("TAVORIN_USER");
  // windows.cfg still holds a matching entry from above, but setupWindow returns before it opens
  // any settings, so size and state stay as made.
  firstDialogC unset;
  unset.resize(100, 100);
  QuilApp()->setupWindow(&unset);
  EXPECT_EQ(unset.size(), QSize(100, 100));
  EXPECT_EQ(unset.state, "initial");
}

TEST_F(quilGuiTest, CommandsAreJournaledInOrder) {
  (void)PApplication::takeCommands();
  EXPECT_TRUE(QuilApp()->executeCommand("ViewIndextree"));
  EXPECT_TRUE(QuilApp()->executeCommand("ViewSearch"));
  EXPECT_EQ(PApplication::takeCommands(), QStringList({"ViewIndextree", "ViewSearch"}));
  EXPECT_TRUE(PApplication::takeCommands().isEmpty());
}

// A combo box of two groups, each led by a title row marked "header" under the header role.
struct groupedComboS {
  explicit groupedComboS(int role) {
    auto* model = new QStandardItemModel(&combo);
    for (const char* text : {"Länge", "mm", "cm", "Masse", "kg"}) {
      auto* item = new QStandardItem(QString::fromUtf8(text));
      // The count is taken before the append, so 0 marks "Länge" as row 0 and 3 marks "Masse" as
      // row 3; rows 1, 2 and 4 stay plain.
      if (model->rowCount() == 0 || model->rowCount() == 3) item->setData("header", role);
      model->appendRow(item);
    }
    combo.setItemDelegate(new ComboboxHeaderItemDelegate(&combo));
    combo.setModel(model);
    auto* proxy = new ComboboxHeaderProxyModel(&combo, role);
    // The model is a child of the combo box, which would delete it on the change to the proxy;
    // setModel makes it the proxy's child first.
    proxy->setModel(combo.model());
    combo.setModel(proxy);
    combo.setCurrentIndex(1);
  }
  QComboBox combo;
};

TEST_F(quilGuiTest, HeaderRowsOfTheComboBoxCannotBeChosen) {
  // The second role is the proxy's default; the first shows that the role passed to the
  // constructor is the one used.
  for (int role : {int(Qt::UserRole), int(Qt::UserRole) + 1}) {
    SCOPED_TRACE(role);
    groupedComboS grouped(role);
    QComboBox& combo = grouped.combo;
    auto* proxy = static_cast<ComboboxHeaderProxyModel*>(combo.model());
    for (int row : {0, 3}) {
      const QModelIndex index = proxy->index(row, 0);
      EXPECT_TRUE(proxy->isHeader(index));
      EXPECT_FALSE(proxy->flags(index) & (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
      EXPECT_TRUE(proxy->data(index, Qt::FontRole).value<QFont>().bold());
    }
    EXPECT_TRUE(proxy->flags(proxy->index(1, 0)) & Qt::ItemIsSelectable);
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    // Keyboard: from "cm" down past the title "Masse" to "kg", up past it back to "cm".
    combo.setCurrentIndex(2);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentIndex(), 4);
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentIndex(), 2);
    // Home goes to the first enabled row, 1, since row 0 is a title.
    QTest::keyClick(&combo, Qt::Key_Home);
    EXPECT_EQ(combo.currentIndex(), 1);
    // Mouse: a click on a title in the open list chooses nothing.
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    for (int row : {0, 3}) {
      // visualRect answers in viewport coordinates, so the click goes to the viewport, not the
      // view.
      const QRect rect = view->visualRect(proxy->index(row, 0));
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
      EXPECT_EQ(combo.currentIndex(), 1);
    }
    combo.hidePopup();
  }
}

TEST_F(quilGuiTest, ObserversShowTextsAndStepsAndTheControlCancels) {
  DefaultObserverDelegate shown;
  PTaskbarProgressObserver taskbar;
  // With the task bar observer activated last, it hears each announcement first; its false answer
  // lets shown hear it too, so both hold the same text and step below.
  shown.activate(1);
  taskbar.activate(1);
  {
    PProgress progress(0, 4, 1, true);
    progress.setText("Suche wird durchgeführt");
    // One step of 4 is 25 percent, the total both observers keep.
    progress.nextStep();
    EXPECT_FALSE(progress.isCanceled());
    taskbar.cancel();
    EXPECT_TRUE(progress.isCanceled());
  }
  // The progress has ended by now; the observers still hold what it last announced.
  EXPECT_EQ(shown.text(), "Suche wird durchgeführt");
  EXPECT_EQ(taskbar.texts(), QStringList({"Suche wird durchgeführt"}));
  EXPECT_DOUBLE_EQ(shown.step(), 25.0);
  EXPECT_DOUBLE_EQ(taskbar.step(), 25.0);
  taskbar.activate(0);
  shown.activate(0);
}

TEST_F(quilGuiTest, TheJournalKeepsWhatTheObserversShowAndTheControlCancelsEveryLivingTaskbar) {
  DefaultObserverDelegate::setJournal(true);
  {
    DefaultObserverDelegate shown;
    // second is never activated: its constructor alone puts it on the thread's list, so cancelAll
    // reaches it too, and it is asked directly below.
    PTaskbarProgressObserver first, second;
    shown.activate(1);
    first.activate(1);
    // One step of 8 is 12.5 percent, which also shows the journal's number form with a fraction.
    PProgress progress(0, 8, 1, true);
    progress.setText("Suche");
    progress.nextStep();
    EXPECT_FALSE(progress.isCanceled());
    PTaskbarProgressObserver::cancelAll();
    EXPECT_TRUE(progress.isCanceled());
    EXPECT_TRUE(second.onCheckCancel(progress));
  }
  // The observers are gone, but the journal is process-wide and outlives them. The task bar
  // observer adds no lines, so each announcement appears once.
  EXPECT_EQ(DefaultObserverDelegate::takeJournal(), QStringList({"text Suche", "step 12.5"}));
  EXPECT_EQ(DefaultObserverDelegate::takeJournal(), QStringList());
  // Off: nothing is kept; a task bar made later is not cancelled.
  DefaultObserverDelegate::setJournal(false);
  DefaultObserverDelegate shown;
  // cancelAll set the flags of the observers alive at that time; this one starts with its own flag
  // false.
  PTaskbarProgressObserver later;
  shown.activate(1);
  later.activate(1);
  PProgress progress(0, 2, 1, true);
  progress.nextStep();
  EXPECT_FALSE(progress.isCanceled());
  EXPECT_EQ(DefaultObserverDelegate::takeJournal(), QStringList());
}

}  // namespace

int main(int argc, char** argv) {
  // Qt widgets need a QApplication, so it is made before any test runs and lives until the last
  // has ended.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#include "quilgui_test.moc"
