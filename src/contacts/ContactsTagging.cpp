// The tag marker: F6 on one contact, TagAll and UntagAll over the file, and
// the tagged contacts' addresses.
#include <QSet>

#include "contacts/Contacts.h"
#include "data/Fields.h"
#include "data/FilterExpression.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/ListWindow.h"

namespace vs::contacts {

namespace {

// The contact could not be read again, or changed under the toggle: said
// as the list says it, and the list shows what the file holds.
void tellStale(ListWindow& list, const Status& s) {
  MessageArgs args;
  args.file = QString::fromLatin1(list.file().def().label);
  args.errorText = s.text();
  args.procedure = list.config().procedure;
  list.context().sink().show(MsgId::RecordChangedOrDeleted, args);
  list.reread();
}

// The per-record rule of both processes: only a contact in state `from`
// is changed to `to` and written; every other value is left alone.
ProcessConfig tagging(const QString& procedure, const QString& from, const QString& to) {
  ProcessConfig p;
  p.procedure = procedure;
  p.file = COT::File;
  p.caption = QStringLiteral("Processing Records");
  p.userText = QString();
  p.percentSuffix = QStringLiteral("% Completed");
  p.transactionWaitMs = 1000;
  p.perRecord = [from, to](Context& ctx, FileManager& file) {
    RecordBuffer& r = file.record();
    if (r.text(COT::Tag) != from) return;
    r.set(COT::Tag, to);
    // The store skips its changed check for a record read inside the
    // run's transaction, and makes it when the run has none.
    const Status s = file.update();
    // The store tells every failure but these two, which it leaves to its
    // caller; the run goes on with the next contact either way.
    if (s.code() == Status::Changed || s.code() == Status::NotFound) {
      MessageArgs args;
      args.file = QString::fromLatin1(file.def().label);
      args.errorText = s.text();
      args.procedure = ctx.store().procedure();
      ctx.sink().show(MsgId::RecordChangedOrDeleted, args);
    }
  };
  // Short ticks one after another: the window answers within a few
  // hundredths of a second and the run does not wait between batches.
  p.tickBudgetMs = 30;
  p.followAtOnce = true;
  return p;
}

}  // namespace

void toggleTag(ListWindow& list) {
  BrowseModel& model = list.model();
  if (model.isEmpty()) return;
  FileManager& file = list.file();
  const int row = model.current();
  if (Status s = file.fetchRecord(model.recnoAt(row)); !s) return tellStale(list, s);
  RecordBuffer& r = file.record();
  r.set(COT::Tag, r.text(COT::Tag) == kTagged ? QString() : kTagged);
  const Status s = file.update();
  // Changed and gone are the failures the store leaves to its caller to tell.
  if (s.code() == Status::Changed || s.code() == Status::NotFound) return tellStale(list, s);
  // Written or not (the store has said why), the list shows what the file
  // holds, highlighted on the same contact.
  if (!file.fetchRecord(r.number(COT::RecNumber))) return list.reread();
  model.locateRecord(file.record(), row);
}

Status taggedAddresses(FileManager& file, QStringList* addresses) {
  addresses->clear();
  Condition tagged;
  if (Status s = filter::compile(QStringLiteral("COT:Tag = '>'"), COT::File, Locals{}, &tagged); !s) return s;
  PageRequest req;
  req.order = keyOrder(COT::KeyRecNumber);
  req.filter = &tagged;
  req.fields = {COT::Email.index};
  req.limit = 500;
  std::vector<Row> rows;
  for (;;) {
    if (Status s = file.readPage(req, &rows); !s) return s;
    for (const Row& row : rows) addresses->append(row.values[0].toString());
    if (int(rows.size()) < req.limit) return Status::ok();
    req.from = PageRequest::From::After;
    req.bound = {rows.back().recno};
    req.boundRecno = rows.back().recno;
  }
}

ProcessConfig tagAllConfig() { return tagging(QStringLiteral("TagAll"), QString(), kTagged); }
ProcessConfig untagAllConfig() { return tagging(QStringLiteral("UntagAll"), kTagged, QString()); }

}  // namespace vs::contacts
