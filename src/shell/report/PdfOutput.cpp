#include "shell/report/PdfOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#endif

namespace vs::report {

QString withPdfExtension(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.suffix().isEmpty()) return fileName;
  QString name = fileName;
  if (name.endsWith(u'.')) name.chop(1);
  return name + QStringLiteral(".PDF");
}

namespace {

#ifdef Q_OS_UNIX
// The file a PDF is written to before it is renamed over the target: made
// beside the target as any new file is made (0666 less the umask, the
// folder's default ACL applied), so that the PDF is not left readable by
// its owner only, as a temporary file would leave it; when it replaces a
// file it takes that file's mode before anything is written to it. While
// it is written its owner may write it (the writer opens it again by name),
// so a read-only mode is set by settle(), once it is written. Removed
// unless kept.
class OutputFile {
 public:
  explicit OutputFile(const QFileInfo& target) : target_(target) {}
  ~OutputFile() {
    if (!name_.isEmpty() && !kept_) ::unlink(QFile::encodeName(name_).constData());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool open() {
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      QString suffix;
      for (int i = 0; i < 6; ++i) suffix += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
      const QString name = target_.absoluteDir().filePath(QStringLiteral(".%1.%2").arg(target_.fileName(), suffix));
      const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
      if (fd >= 0) {
        name_ = name;
        struct stat st {};
        const bool replacing = ::stat(QFile::encodeName(target_.absoluteFilePath()).constData(), &st) == 0;
        bool moded = replacing || ::fstat(fd, &st) == 0;
        if (moded) {
          mode_ = mode_t(st.st_mode & 07777);
          const mode_t writing = mode_ | S_IWUSR;
          moded = (!replacing && writing == mode_) || ::fchmod(fd, writing) == 0;
        }
        const int saved = errno;
        ::close(fd);
        if (moded) return true;
        errno = saved;
        break;
      }
      if (errno != EEXIST) break;
    }
    error_ = QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  QString fileName() const { return name_; }
  QString errorString() const { return error_; }
  // Gives the written file its mode where that is read-only.
  bool settle() {
    if ((mode_ & S_IWUSR) || ::chmod(QFile::encodeName(name_).constData(), mode_) == 0) return true;
    error_ = QString::fromLocal8Bit(strerror(errno));
    return false;
  }
  void keep() { kept_ = true; }

 private:
  QFileInfo target_;
  QString name_;
  QString error_;
  mode_t mode_ = 0;
  bool kept_ = false;
};
#else
class OutputFile {
 public:
  explicit OutputFile(const QFileInfo& target)
      : file_(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName()))) {}
  bool open() {
    if (!file_.open()) return false;
    file_.close();
    return true;
  }
  QString fileName() const { return file_.fileName(); }
  QString errorString() const { return file_.errorString(); }
  bool settle() { return true; }
  void keep() { file_.setAutoRemove(false); }

 private:
  QTemporaryFile file_;
};
#endif

// The system's temporary folder, named as set when it does not exist
// (QDir::tempPath() then gives an empty path, which is the working folder),
// so that the scratch file fails there instead of going elsewhere.
QString temporaryFolder() {
  const QString path = QDir::tempPath();
  if (!path.isEmpty()) return path;
  return QDir::cleanPath(qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")));
}

QString scratchPattern() { return QDir(temporaryFolder()).filePath(QStringLiteral("vellumstone-report-XXXXXX.pdf")); }

Status noScratch(const QTemporaryFile& scratch) {
  return Status::error(Status::IO, QStringLiteral("No scratch file for the PDF in %1: %2")
                                       .arg(QDir::toNativeSeparators(temporaryFolder()), scratch.errorString()));
}

void setUp(QPdfWriter& writer) {
  writer.setResolution(int(kUnitsPerInch));
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setCreator(QString::fromLatin1(kPdfCreator));
  writer.setTitle(QString::fromLatin1(kPdfTitle));
}
}  // namespace

struct PdfPageWriter::State {
  QTemporaryFile scratch{scratchPattern()};
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  int pages = 0;
};

PdfPageWriter::PdfPageWriter() : state_(std::make_unique<State>()) {}
PdfPageWriter::~PdfPageWriter() {
  if (state_->painter.isActive()) state_->painter.end();
}

Status PdfPageWriter::begin() {
  if (!state_->scratch.open()) return noScratch(state_->scratch);
  state_->scratch.close();
  state_->writer = std::make_unique<QPdfWriter>(state_->scratch.fileName());
  setUp(*state_->writer);
  if (!state_->painter.begin(state_->writer.get()))
    return Status::error(Status::IO, QStringLiteral("The PDF writer could not start."));
  return Status::ok();
}

void PdfPageWriter::add(const Page& page) {
  if (state_->pages++ > 0) state_->writer->newPage();
  paintPage(state_->painter, page);
}

Status PdfPageWriter::finish(const QString& procedure, const QString& path) {
  if (!state_->painter.end()) return Status::error(Status::IO, QStringLiteral("The PDF pages could not be written."));
  return setPdfInfo(state_->scratch.fileName(), procedure, path);
}

Status renderPdf(const PageSet& pages, const QString& scratchPath) {
  QPdfWriter writer(scratchPath);
  setUp(writer);
  QPainter painter;
  if (!painter.begin(&writer)) return Status::error(Status::IO, QStringLiteral("The PDF writer could not start."));
  for (int i = 0; i < pages.count(); ++i) {
    if (i > 0) writer.newPage();
    paintPage(painter, pages.pages[size_t(i)]);
  }
  if (!painter.end()) return Status::error(Status::IO, QStringLiteral("The PDF pages could not be written."));
  return Status::ok();
}

Status setPdfInfo(const QString& renderedPath, const QString& procedure, const QString& path) {
  const QFileInfo target(path);
  OutputFile out(target);
  if (!out.open())
    return Status::error(Status::IO, QStringLiteral("Cannot write in %1: %2")
                                         .arg(QDir::toNativeSeparators(target.absolutePath()), out.errorString()));
  // QPDF reads the rendered file from a memory map: its tokenizer reads a
  // character at a time, and through a FILE every one of those reads and
  // the seeks between objects cost a library call or a system call, which
  // made the read most of this step. The map costs no copy, and its pages
  // belong to the page cache, not to this process's heap.
  QFile rendered(renderedPath);
  if (!rendered.open(QIODevice::ReadOnly))
    return Status::error(Status::IO, QStringLiteral("The PDF file %1 could not be written: %2")
                                         .arg(QDir::toNativeSeparators(path), rendered.errorString()));
  const qint64 size = rendered.size();
  const uchar* bytes = size > 0 ? rendered.map(0, size) : nullptr;
  try {
    QPDF pdf;
    const QByteArray inName = QFile::encodeName(renderedPath);
    if (bytes)
      pdf.processMemoryFile(inName.constData(), reinterpret_cast<const char*>(bytes), size_t(size));
    else
      pdf.processFile(inName.constData());
    auto text = [](const QString& s) { return QPDFObjectHandle::newUnicodeString(s.toStdString()); };
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    info.replaceKey("/Title", text(QString::fromLatin1(kPdfTitle)));
    info.replaceKey("/Author", text(QString()));
    info.replaceKey("/Subject", text(procedure));
    info.replaceKey("/Keywords", text(QString()));
    info.replaceKey("/Creator", text(QString::fromLatin1(kPdfCreator)));
    info.replaceKey("/Producer", text(procedure));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    pdf.getRoot().removeKey("/Metadata");
    // QPDFWriter keeps the name's pointer until write(): hold the bytes here.
    const QByteArray outName = QFile::encodeName(out.fileName());
    QPDFWriter writer(pdf, outName.constData());
    writer.setStreamDataMode(qpdf_s_preserve);
    writer.write();
  } catch (const std::exception& e) {
    return Status::error(Status::IO, QStringLiteral("The PDF file %1 could not be written: %2")
                                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(e.what())));
  }
  if (!out.settle())
    return Status::error(Status::IO, QStringLiteral("The PDF file %1 could not be written: %2")
                                         .arg(QDir::toNativeSeparators(path), out.errorString()));
  if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
    return Status::error(Status::IO, QStringLiteral("The PDF file %1 could not be written: %2")
                                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(errno))));
  out.keep();
  return Status::ok();
}

Status writePdf(const PageSet& pages, const QString& procedure, const QString& path) {
  QTemporaryFile scratch(scratchPattern());
  if (!scratch.open()) return noScratch(scratch);
  scratch.close();
  Status s = renderPdf(pages, scratch.fileName());
  if (!s) return s;
  return setPdfInfo(scratch.fileName(), procedure, path);
}

}  // namespace vs::report
