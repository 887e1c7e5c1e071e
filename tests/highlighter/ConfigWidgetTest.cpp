// The settings panel: defaults, accessors, the property list and the spin box bounds.
#include "interactors/NeighborhoodHighlighterInteractor/NeighborhoodHighlighterConfigWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// GoogleTest builds a new fixture for each test, so every test starts from the panel's defaults.
// The widget has no parent, so it lives and dies with the fixture.
struct ConfigWidgetTest : ::testing::Test {
  NeighborhoodHighlighterConfigWidget widget{nullptr};

  // The entries in list order, duplicates included, so a test can check the order of insertion as
  // well as the content.
  QStringList items() const {
    QStringList list;
    for (int i = 0; i < widget.propertyName->count(); ++i) list << widget.propertyName->itemText(i);
    return list;
  }
};

} // namespace

TEST_F(ConfigWidgetTest, FreshDefaults) {
  EXPECT_EQ(widget.getNeighborsType(), NodeNeighborhoodView::IN_OUT_NEIGHBORS);
  EXPECT_FALSE(widget.computeReachableSubGraph());
  EXPECT_TRUE(widget.displayEdgesCB->isChecked());
  EXPECT_EQ(widget.numberOfNodesToBring(), 0);
  // An empty list has no current entry, and the name then reads as empty. The same answer comes
  // back when an entry with an empty name is selected, so only the count tells the two apart.
  EXPECT_EQ(widget.propertyToUse(), "");
  EXPECT_EQ(widget.propertyName->count(), 0);
  EXPECT_TRUE(widget.bringAndGoAnimation1());
  EXPECT_EQ(widget.distanceLineEdit->text(), "1");
  EXPECT_EQ(widget.objectName(), "NeighborhoodHighlighterConfigWidgetData");
  EXPECT_EQ(widget.windowTitle(), "Form");
  EXPECT_EQ(widget.size(), QSize(307, 536));
  EXPECT_EQ(widget.parent(), nullptr);
}

// Pins the form's texts, sizes and object tree, so a change to the form has to be repeated here.
TEST_F(ConfigWidgetTest, FormTreeTextsAndGeometries) {
  EXPECT_EQ(widget.groupBox->title(), "Highlight neighbours by following:");
  EXPECT_EQ(widget.outputEdgesRB->text(), "output edges (directed)");
  EXPECT_EQ(widget.inputEdgesRB->text(), "input edges (reverse-directed)");
  EXPECT_EQ(widget.allEdgesRB->text(), "all edges (undirected)");
  for (QWidget* rb : {static_cast<QWidget*>(widget.outputEdgesRB), static_cast<QWidget*>(widget.inputEdgesRB),
                      static_cast<QWidget*>(widget.allEdgesRB)})
    EXPECT_EQ(rb->parentWidget(), widget.groupBox);
  // Sharing a parent is more than looks: Qt makes auto-exclusive buttons exclude one another only
  // among siblings, which the direction choice depends on.
  EXPECT_EQ(widget.computeReachableSGCB->text(), "compute reachable subgraph");
  EXPECT_EQ(widget.displayEdgesCB->text(), "display edges");
  EXPECT_EQ(widget.label->text(), "Distance between the central node \nand reachable nodes:");
  EXPECT_EQ(widget.label->toolTip(),
            "<html><head/><body><p>Change with the mouse wheel after locking a node with a left click</p></body></html>");
  EXPECT_TRUE(widget.distanceLineEdit->toolTip().isEmpty());
  EXPECT_TRUE(widget.distanceLineEdit->hasFrame());
  // AlignTrailing has the same value as AlignRight in Qt, so naming both adds no further flag.
  EXPECT_EQ(widget.distanceLineEdit->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
  EXPECT_EQ(widget.line->frameShape(), QFrame::HLine);
  EXPECT_EQ(widget.line->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(widget.groupBox_3->title(), "Nodes to bring");
  EXPECT_EQ(widget.groupBox_3->minimumSize(), QSize(0, 100));
  // Without a layout the children of this box keep the geometry they were given, which is why
  // exact rectangles can be expected below. With a layout they would shift with font and style.
  EXPECT_EQ(widget.groupBox_3->layout(), nullptr);
  EXPECT_EQ(widget.label_2->text(), "property:");
  EXPECT_EQ(widget.label_2->geometry(), QRect(40, 30, 57, 15));
  EXPECT_EQ(widget.propertyName->geometry(), QRect(160, 30, 131, 25));
  EXPECT_EQ(widget.label_3->text(), "Number of nodes");
  EXPECT_EQ(widget.label_3->geometry(), QRect(10, 70, 121, 20));
  EXPECT_EQ(widget.nodesNumber->geometry(), QRect(160, 70, 58, 25));
  EXPECT_EQ(widget.groupBox_2->title(), "Bring and Go animation :");
  EXPECT_EQ(widget.bagAnimation1->text(), "animation 1");
  EXPECT_EQ(widget.bagAnimation2->text(), "animation 2");
  EXPECT_EQ(widget.applyButton->text(), "Apply");
  EXPECT_EQ(widget.verticalSpacer->sizeHint(), QSize(20, 286));
  EXPECT_EQ(widget.verticalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
  EXPECT_EQ(widget.verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(widget.horizontalSpacer->sizeHint(), QSize(40, 20));
  EXPECT_EQ(widget.horizontalSpacer_2->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  // Index 1 makes the button the second item of its row; spacers count as items too.
  EXPECT_EQ(widget.horizontalLayout_2->indexOf(widget.applyButton), 1);
}

// Only the newly chosen button is set each time. The fresh panel has allEdgesRB checked, so each
// step also shows that the previous choice is released without being cleared by hand.
TEST_F(ConfigWidgetTest, DirectionFollowsTheCheckedButton) {
  widget.inputEdgesRB->setChecked(true);
  EXPECT_EQ(widget.getNeighborsType(), NodeNeighborhoodView::IN_NEIGHBORS);
  EXPECT_FALSE(widget.allEdgesRB->isChecked()); // exclusive
  widget.outputEdgesRB->setChecked(true);
  EXPECT_EQ(widget.getNeighborsType(), NodeNeighborhoodView::OUT_NEIGHBORS);
  EXPECT_FALSE(widget.inputEdgesRB->isChecked());
  widget.allEdgesRB->setChecked(true);
  EXPECT_EQ(widget.getNeighborsType(), NodeNeighborhoodView::IN_OUT_NEIGHBORS);
}

// The two animation buttons exclude each other, and bringAndGoAnimation1 turns false as soon as
// the second is checked.
TEST_F(ConfigWidgetTest, CheckBoxesAndAnimationChoice) {
  widget.computeReachableSGCB->setChecked(true);
  EXPECT_TRUE(widget.computeReachableSubGraph());
  widget.bagAnimation2->setChecked(true);
  EXPECT_FALSE(widget.bringAndGoAnimation1());
  EXPECT_FALSE(widget.bagAnimation1->isChecked());
  widget.bagAnimation1->setChecked(true);
  EXPECT_TRUE(widget.bringAndGoAnimation1());
}

TEST_F(ConfigWidgetTest, DistanceFieldShowsDecimalAndIsReadOnly) {
  // 4000000000 is above 2147483647, the largest 32-bit signed value, so a conversion through int
  // would show a negative number. Zero must appear as a digit, not as an empty field.
  for (unsigned int d : {12u, 0u, 1u, 4000000000u}) {
    widget.setCurrentMaxDistanceForReachableNodes(d);
    EXPECT_EQ(widget.distanceLineEdit->text(), QString::number(d));
  }
  EXPECT_FALSE(widget.distanceLineEdit->isEnabled());
  EXPECT_TRUE(widget.distanceLineEdit->isReadOnly());
  // Being disabled and read-only stops the user, not the program: the setter still changes the
  // text, and it remains 3 after the key presses.
  widget.setCurrentMaxDistanceForReachableNodes(3);
  QTest::keyClicks(widget.distanceLineEdit, "99"); // typing reaches nothing
  EXPECT_EQ(widget.distanceLineEdit->text(), "3");
}

TEST_F(ConfigWidgetTest, NumberOfNodesStaysInTheSpinBoxRange) {
  struct Row { int given, kept; };
  // The rows run on one widget in this order. Since -5 follows a value of 99, the 0 it yields
  // comes from clamping to the minimum and not from the starting value.
  for (Row r : {Row{5, 5}, Row{99, 99}, Row{150, 99}, Row{-5, 0}, Row{0, 0}}) {
    widget.setNumberOfNodes(r.given);
    EXPECT_EQ(widget.numberOfNodesToBring(), r.kept) << r.given;
  }
  EXPECT_EQ(widget.nodesNumber->minimum(), 0);
  EXPECT_EQ(widget.nodesNumber->maximum(), 99);
  EXPECT_EQ(widget.nodesNumber->singleStep(), 1);
}

// Each call appends the name even if it is already listed, then selects the first entry that
// matches. After a, b, a the list has three entries and the selection returns to index 0, not to
// the new one at index 2.
TEST_F(ConfigWidgetTest, PropertyListKeepsDuplicatesAndSelectsTheFirstExactMatch) {
  widget.setPropertyToUse("a");
  widget.setPropertyToUse("b");
  EXPECT_EQ(widget.propertyToUse(), "b");
  widget.setPropertyToUse("a");
  EXPECT_EQ(items(), QStringList({"a", "b", "a"}));
  EXPECT_EQ(widget.propertyName->currentIndex(), 0);
  EXPECT_EQ(widget.propertyToUse(), "a");
}

// A search that ignored case would find degree first, select index 0 and return the wrong
// property.
TEST_F(ConfigWidgetTest, PropertyListSearchIsCaseSensitive) {
  widget.setPropertyToUse("degree");
  widget.setPropertyToUse("DEGREE");
  EXPECT_EQ(items(), QStringList({"degree", "DEGREE"}));
  EXPECT_EQ(widget.propertyName->currentIndex(), 1);
  EXPECT_EQ(widget.propertyToUse(), "DEGREE");
}

TEST_F(ConfigWidgetTest, PropertyNamesRoundTripOutsideAscii) {
  // The two escapes are the UTF-8 bytes of one accented letter. A hex escape runs on over
  // following hex digits, so it ends properly here only because t is not one.
  widget.setPropertyToUse("m\xc3\xa9trique"); // UTF-8
  EXPECT_EQ(widget.propertyToUse(), "m\xc3\xa9trique");
  // An empty name is treated like any other: it is appended as the second entry and selected.
  widget.setPropertyToUse("");
  EXPECT_EQ(widget.propertyName->count(), 2);
  EXPECT_EQ(widget.propertyToUse(), "");
}

TEST_F(ConfigWidgetTest, ApplyButtonEmitsClickedAndThePanelConnectsNothing) {
  QSignalSpy spy(widget.applyButton, &QPushButton::clicked);
  widget.applyButton->click();
  EXPECT_EQ(spy.count(), 1);
  // This holds as long as the class does not declare Q_OBJECT; adding it would give the panel a
  // meta object of its own and fail here.
  EXPECT_EQ(widget.metaObject(), &QWidget::staticMetaObject); // no signals or slots of its own
}

int main(int argc, char** argv) {
  // Must exist before the tests run, because Qt cannot create a widget without it and each fixture
  // holds one. It also outlives them, as it is destroyed only when main returns.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
