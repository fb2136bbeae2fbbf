/*
 * Checks that questions asked through AppDialogs() are answered from a queue filled beforehand and
 * recorded for later inspection. The answer's type has to suit the question; with an empty queue
 * or an unsuitable answer the question ends as if the user had declined. Each dialog test makes
 * its own ScriptedDialogs before asking anything. The last test covers the splitting of filter
 * strings and needs no dialogs.
 */
#include <gtest/gtest.h>

#include "platform/scripted_dialogs.h"

namespace {

TEST(ScriptedDialogs, AnswersFromItsQueueAndRecordsEveryQuestion) {
  ScriptedDialogs dialogs;
  // Constructing the object is enough to put it in place.
  EXPECT_EQ(&AppDialogs(), &dialogs);
  dialogs.Answer(IDYES);
  dialogs.Answer(QString("/media/card/DCIM"));
  dialogs.Answer(QStringList{"/a.mp4", "/b.avi"});
  // A plain string serves both a folder question and a save question, so the order in the queue
  // decides which gets it.
  dialogs.Answer(QString("/tmp/shot.png"));

  EXPECT_EQ(AppDialogs().MessageBox("Repair?", MessageButtons::YesNo), IDYES);
  EXPECT_EQ(AppDialogs().BrowseFolder("Choose"), "/media/card/DCIM");
  EXPECT_EQ(AppDialogs().OpenFiles("Video File (*.mp4, *.avi)|*.mp4;*.avi||"),
            (QStringList{"/a.mp4", "/b.avi"}));
  EXPECT_EQ(AppDialogs().SaveFile("PNG File (*.png)|*.png||", "*.jpg", "jpg"), "/tmp/shot.png");

  const auto& q = dialogs.Questions();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].kind, DialogQuestion::Kind::Message);
  EXPECT_EQ(q[0].text, "Repair?");
  EXPECT_EQ(q[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(q[1].kind, DialogQuestion::Kind::Folder);
  EXPECT_EQ(q[1].text, "Choose");
  EXPECT_EQ(q[2].filter, "Video File (*.mp4, *.avi)|*.mp4;*.avi||");
  EXPECT_EQ(q[3].initialName, "*.jpg");
  EXPECT_EQ(q[3].defaultSuffix, "jpg");
  EXPECT_TRUE(dialogs.Mismatches().isEmpty());
  // An answer left over would mean that an expected question was never asked.
  EXPECT_EQ(dialogs.PendingAnswers(), 0u);
}

TEST(ScriptedDialogs, AnEmptyQueueCancels) {
  ScriptedDialogs dialogs;
  // A box with only an OK button can't be declined, so it gives IDOK.
  EXPECT_EQ(AppDialogs().MessageBox("x"), IDOK);
  EXPECT_EQ(AppDialogs().MessageBox("x", MessageButtons::YesNo), IDNO);
  EXPECT_EQ(AppDialogs().MessageBox("x", MessageButtons::OkCancel), IDCANCEL);
  EXPECT_TRUE(AppDialogs().BrowseFolder("t").isEmpty());
  EXPECT_TRUE(AppDialogs().OpenFiles("f").isEmpty());
  EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"x", "x", "x"}));
}

TEST(ScriptedDialogs, AnAnswerOfTheWrongKindIsReported) {
  ScriptedDialogs dialogs;
  dialogs.Answer(QString("/path"));
  EXPECT_EQ(AppDialogs().MessageBox("x", MessageButtons::YesNo), IDNO);
  EXPECT_EQ(dialogs.Mismatches().size(), 1);
}

TEST(FileFilter, ProgramFormIsSplitIntoEntries) {
  // The closing double bar adds no empty entry. Patterns split at semicolons, while commas in the
  // label stay.
  const auto entries =
      ParseFileFilter("Video File (*.mp4, *.avi)|*.mp4;*.avi|MP4 File (*.mp4)|*.mp4|AVI File (*.avi)|*.avi||");
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].first, "Video File (*.mp4, *.avi)");
  EXPECT_EQ(entries[0].second, (QStringList{"*.mp4", "*.avi"}));
  EXPECT_EQ(entries[2].second, (QStringList{"*.avi"}));
}

}  // namespace
