/*
 * Scans paper into a file, or lists the devices, from the command line. The options are read in
 * full before anything runs, then a scanner profile is loaded, adjusted by the overrides and
 * turned into a job. The scan reports its end through a callback, so the event loop runs until
 * that callback quits it. An interrupt travels from the signal handler through a flag to a timer,
 * which asks the scanner to cancel.
 */
#include "cli/Scan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "cli/CliStore.h"
#include "platform/ScanProfiles.h"
#include "platform/Scanner.h"

namespace {

// The one thing the signal handler touches: cancelling from inside a handler could interrupt code
// halfway, so the handler just stores here.
std::atomic<bool> g_interrupted{false};

void interrupted(int) { g_interrupted = true; }

int scanUsage(const QString& why) {
  vs::cli::printError(why);
  std::fputs(
      "usage: vellumstone-cli scan --list\n"
      "       vellumstone-cli scan [--device NAME] [--feeder] [--profile NAME] OUT.pdf [--dir DIR]\n",
      stderr);
  return vs::cli::kExitUsage;
}

int listDevices() {
  QList<vs::platform::ScanDevice> devices;
  if (vs::Status s = vs::platform::scanner().devices(&devices); !s) {
    vs::cli::printError(s.text());
    return vs::cli::kExitFailed;
  }
  for (const auto& d : devices)
    std::printf("%s\t%s %s\n", qPrintable(d.name), qPrintable(d.vendor), qPrintable(d.model));
  return vs::cli::kExitOk;
}

}  // namespace

int runScan(const QStringList& args) {
  QString device, profileName, out, folder = QDir::currentPath();
  bool feeder = false, list = false;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--device") || a == QLatin1String("--dir") || a == QLatin1String("--profile")) {
      // The conditional picks the variable to assign, and ++i steps over the value so that the
      // loop does not read it as an option or the output file.
      if (i + 1 >= args.size()) return scanUsage(QStringLiteral("%1 needs a value").arg(a));
      (a == QLatin1String("--device") ? device : a == QLatin1String("--dir") ? folder : profileName) = args[++i];
    } else if (a == QLatin1String("--feeder")) {
      feeder = true;
    } else if (a == QLatin1String("--list")) {
      list = true;
    } else if (a.startsWith(QLatin1String("--"))) {
      return scanUsage(QStringLiteral("unknown option %1").arg(a));
    } else if (out.isEmpty()) {
      out = a;
    } else {
      return scanUsage(QStringLiteral("one output file only"));
    }
  }
  if (list) return out.isEmpty() ? listDevices() : scanUsage(QStringLiteral("--list takes no file"));
  if (out.isEmpty()) return scanUsage(QStringLiteral("no output file named"));

  const vs::platform::ScanProfiles profiles = vs::platform::ScanProfiles::load(folder);
  // Without a name the active profile is looked up by its own name, so both ways yield an index
  // and share the check below.
  const int index =
      profileName.isEmpty() ? profiles.indexOf(profiles.activeProfile().name) : profiles.indexOf(profileName);
  if (index < 0) return scanUsage(QStringLiteral("no scanner profile %1 in %2").arg(profileName, folder));
  // A copy, so the overrides hold for this scan alone.
  vs::platform::ScanProfile profile = profiles.profiles[index];
  if (!device.isEmpty()) profile.device = device;
  if (feeder) profile.source = vs::platform::ScanSource::Feeder;

  // Installed before the scan starts; by default either signal would end the process in the middle
  // of it.
  std::signal(SIGINT, interrupted);
  std::signal(SIGTERM, interrupted);
  vs::platform::ScanOutcome outcome;
  // Set by the callback, which may run before scan() returns. quit() does nothing without a
  // running loop, so entering exec() after that would wait forever.
  bool done = false;
  vs::platform::scanner().scan(profile.job(QFileInfo(out).absoluteFilePath()), [&](const vs::platform::ScanOutcome& o) {
    outcome = o;
    done = true;
    QCoreApplication::quit();
  });
  QTimer stop;
  // Looks at the flag every 50 ms. exchange clears it, so one interrupt is handled once; the loop
  // still ends through the scan's callback, not here.
  QObject::connect(&stop, &QTimer::timeout, [&] {
    if (g_interrupted.exchange(false)) vs::platform::scanner().cancel();
  });
  stop.start(50);
  if (!done) QCoreApplication::exec();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  if (!outcome.status) {
    vs::cli::printError(outcome.status.text());
    return vs::cli::kExitFailed;
  }
  std::printf("%d\n", outcome.pages);
  return vs::cli::kExitOk;
}
