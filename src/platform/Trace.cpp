/*
 * Decides once, in the constructor, whether tracing is on, then builds the start and shutdown
 * lines from fixed texts. start() and shutdown() print whatever the line functions return; that is
 * an empty list when tracing is off, so they need no test of their own.
 */
#include "platform/Trace.h"

#include <cstdio>

namespace vs::platform {

namespace {

const char kComponent[] = "Quillnet";
const char kVersion[] = "5.00";

void write(const QStringList& lines) {
  for (const QString& line : lines) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

}  // namespace

Trace::Trace(const QStringList& arguments) {
  static const QStringList kTracing = {QStringLiteral("/nettalklog"), QStringLiteral("/nettalklogerrors"),
                                       QStringLiteral("/neterrors"), QStringLiteral("/netall")};
  bool silenced = false;
  // Starts at 1 to pass over the program's name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString a = arguments[i].toLower();
    // Only noted here, so its place does not matter: "/netall /netnolog" and "/netnolog /netall"
    // both leave tracing off.
    if (a == QLatin1String("/netnolog")) silenced = true;
    // Kept in lower case, in the order given and once each: "/NetAll /netall" is reported as
    // "/netall".
    if (kTracing.contains(a) && !switches_.contains(a)) switches_ << a;
  }
  enabled_ = !silenced && !switches_.isEmpty();
}

QStringList Trace::startLines() const {
  if (!enabled_) return {};
  const QString name = QLatin1String(kComponent);
  return {QStringLiteral("[%1] %1 networking component version %2").arg(name, QLatin1String(kVersion)),
          QStringLiteral("[%1] trace switches: %2").arg(name, switches_.join(QLatin1Char(' '))),
          QStringLiteral("[%1] callback window created").arg(name),
          QStringLiteral("[%1] no connections are opened by this program").arg(name)};
}

QStringList Trace::shutdownLines() const {
  if (!enabled_) return {};
  const QString name = QLatin1String(kComponent);
  return {QStringLiteral("[%1] callback window closed").arg(name),
          QStringLiteral("[%1] %1 networking component version %2 ended").arg(name, QLatin1String(kVersion))};
}

void Trace::start() const { write(startLines()); }
void Trace::shutdown() const { write(shutdownLines()); }

}  // namespace vs::platform
