// UpdPersExp: the form of one experience, with its scan.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include "data/Dates.h"
#include "data/Fields.h"
#include "experiences/PersExp.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ScansFolder.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/Procedures.h"
#include "shell/windows/RichMemoField.h"
#include "shell/windows/WindowHost.h"

namespace vs::experiences {

namespace {

const QString kHandsImage = QStringLiteral(":/images/persexp-hands.svg");
const QString kSetAside = QStringLiteral("Scan Set Aside");

void addPicture(FormWindow& form) {
  constexpr DluRect rect{306, 100, 48, 64};
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("prayingHands"));
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(
      QPixmap(kHandsImage).scaled(form.units().size(rect.w, rect.h), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  form.place(label, rect, Resize::Grow);
}

// A new experience must not show the document an earlier record of its
// number left behind: that file is set aside, and the user told where.
void setAsideEarlierScan(FormWindow& form, const QString& path) {
  if (!QFileInfo::exists(path)) return;
  QString moved;
  if (Status s = platform::setAside(path, &moved); !s) {
    platform::dialogs().notice(&form, kSetAside,
                               QStringLiteral("A document left by an earlier experience has this experience's "
                                              "file name, and it could not be moved away:\n") +
                                   s.text() + QStringLiteral("\nA scan made now replaces it."));
    return;
  }
  platform::dialogs().notice(&form, kSetAside,
                             QStringLiteral("A document left by an earlier experience had this experience's file "
                                            "name. It was moved to\n") +
                                 moved + QStringLiteral("\nso that this experience starts without a scan."));
}

// Every time the form opens, after its copy is kept: today's date when
// there is none, and the record's own document name.
void opened(FormWindow& form) {
  RecordBuffer& r = form.record();
  if (r.number(PER::Date) == 0) r.set(PER::Date, dates::fromDate(platform::now().date()));
  const QString path = standardScanPath(r.number(PER::RecNumber));
  if (form.request() == Request::Insert) setAsideEarlierScan(form, path);
  r.set(PER::FileName, path);
}

// "&Scan": the scan window on the form's own context, so it scans into the
// document of this form's record; the form shows the record again after.
// The keyboard comes back to the control that had it, once the scan
// window has gone.
void scan(FormWindow& form) {
  form.commitControls();
  QPointer<FormWindow> f(&form);
  QPointer<QWidget> had = form.isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
  Procedures::call(form.context(), QStringLiteral("WnScan2PDF"), &form, {QString()}, [f, had] {
    if (!f) return;
    f->loadControls();
    QTimer::singleShot(0, f, [f, had] {
      if (!f) return;
      WindowHost::activate(f);
      if (had) had->setFocus(Qt::OtherFocusReason);
    });
  });
}

// A deleted experience's document goes to the Deleted folder, so that the
// next record to get its number starts without it.
void deleted(Context& ctx, const RecordBuffer& removed) {
  const QString path = standardScanPath(removed.number(PER::RecNumber));
  if (!QFileInfo::exists(path)) return;
  QString moved;
  if (Status s = platform::setAside(path, &moved); !s)
    platform::dialogs().notice(ctx.env().frame, kSetAside,
                               QStringLiteral("The deleted experience's scan could not be moved away:\n") + s.text());
}

}  // namespace

FormConfig updPersExpConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdPersExp");
  f.caption = QStringLiteral("Form PersExp");
  f.file = PER::File;

  ControlConfig number = control(QStringLiteral("&Rec Number:"), {7, 6, 52, 10}, PER::RecNumber, ControlKind::Display,
                                 QStringLiteral("@N014"), {}, {62, 6, 70, 10});
  ControlConfig date = control(QStringLiteral("&Date:"), {7, 20, 52, 10}, PER::Date, ControlKind::Entry,
                               QStringLiteral("@D10"), QStringLiteral("Date"), {62, 20, 54, 10});
  date.dateButton = button(QStringLiteral("..."), QStringLiteral("Select a Date"), {}, {118, 20, 14, 10});
  date.dateButton.color = QColor(144, 238, 144);
  ControlConfig particulars =
      control(QStringLiteral("&Particulars:"), {7, 34, 52, 10}, PER::Particulars, ControlKind::Entry,
              QStringLiteral("@S30"), QStringLiteral("Particulars"), {62, 34, 150, 10});
  ControlConfig memo = control(QStringLiteral("Particulars Text"), {7, 82, 80, 10}, PER::Memo, ControlKind::Memo, {},
                               QStringLiteral("Personal Experience Notes"), {7, 93, 294, 118});
  memo.richText = true;
  memo.toolbar = true;
  ControlConfig fileName = control(QStringLiteral("File Name:"), {7, 218, 40, 10}, PER::FileName, ControlKind::Entry,
                                   QStringLiteral("@S250"), {}, {48, 218, 253, 10});
  for (ControlConfig* c : {&number, &date, &particulars, &fileName}) c->recall = true;
  f.controls = {number, date, particulars, memo, fileName};
  f.firstFocus = 1;  // the date

  f.extraButtons.push_back({button(QStringLiteral("&Scan"), QStringLiteral("Scan a document into this experience"),
                                   QStringLiteral(":/icons/scanner.svg"), {306, 216, 48, 14}),
                            QString::fromLatin1(kScanButton), scan});

  f.tabOrder = {QString::fromLatin1(kScanButton), QStringLiteral("ok"), QStringLiteral("help"),
                QStringLiteral("cancel")};
  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {7, 240, 49, 14});
  f.ok.status = QStringLiteral("Accept data and close the window");
  f.help = button({}, QStringLiteral("Help on this Window"), QStringLiteral(":/icons/wahelp.svg"), {170, 240, 16, 14});
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {306, 240, 48, 14});
  f.cancel.status = QStringLiteral("Cancel operation");
  f.helpProcedure = QStringLiteral("hUpdatePersonalExperience");

  f.size = {360, 258};
  f.font = {QStringLiteral("Verdana"), 10};
  f.memoFactory = richMemoFactory({7, 48, 347, 30});
  f.extend = addPicture;
  f.opened = opened;
  f.deleted = deleted;
  return f;
}

ScanWindowConfig wnScan2PdfConfig() {
  ScanWindowConfig c;
  c.target = [](Context& ctx) { return standardScanPath(ctx.buffer(PER::File).number(PER::RecNumber)); };
  // After "Start Scan": the calling form's record names its own document,
  // whatever came of the scan; nothing is saved (the form saves on OK).
  c.afterStartScan = [](Context& ctx) {
    RecordBuffer& r = ctx.buffer(PER::File);
    r.set(PER::FileName, standardScanPath(r.number(PER::RecNumber)));
  };
  return c;
}

}  // namespace vs::experiences
