// velmora: the radio link range calculator.
//   velmora        shows the calculator window
//   velmora /ih    shows the information box only
// Exit code 0, or 1 after a failure that reached the outermost level or
// when there is no display to open the window on.
#include <memory>
#include <string>

#include "calculator/CalculatorForm.h"
#include "calculator/InfoBox.h"
#include "calculator/platform/DisplayCheck.h"
#include "calculator/platform/GuardedApplication.h"
#include "calculator/platform/OutermostFailure.h"
#include "calculator/platform/PlatformTexts.h"
#include "calculator/platform/ProgramEnd.h"
#include "calculator/platform/ProgramIdentity.h"
#include "calculator/platform/QtMessageBox.h"
#include "calculator/platform/QtTimerFacility.h"

namespace {

// Installs the platform's timers and message boxes for the program's run.
class PlatformServices {
public:
    PlatformServices() {
        velmora::InstallTimerFacility(&timers_);
        velmora::InstallMessageBoxService(&boxes_);
    }
    ~PlatformServices() {
        velmora::InstallMessageBoxService(nullptr);
        velmora::InstallTimerFacility(nullptr);
    }
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    velmora::QtMessageBox& Boxes() { return boxes_; }

private:
    velmora::QtTimerFacility timers_;
    velmora::QtMessageBox boxes_;
};

int RunCalculator() {
    PlatformServices services;
    velmora::CalculatorForm form;
    services.Boxes().SetOwner(&form.CalculatorWindow().Window());
    if (velmora::OutermostFailurePending()) return 1;
    form.Start();
    const int code = QApplication::exec();
    services.Boxes().SetOwner(nullptr);
    return code;
}

// The application object, made while a missing display is watched for, with
// the toolkit's texts in the window's language.
template <class Application>
std::unique_ptr<Application> MakeApplication(int& argc, char** argv) {
    std::unique_ptr<Application> app;
    {
        velmora::DisplayCheck check(argc, argv);
        app = std::make_unique<Application>(argc, argv);
    }
    velmora::SetProgramIdentity();
    // The window speaks Russian, and so do the toolkit's own texts in it.
    velmora::LoadPlatformTexts();
    return app;
}

}  // namespace

int main(int argc, char** argv) {
    if (velmora::IsInfoSwitch(argc, argv)) {
        const auto app = MakeApplication<QApplication>(argc, argv);
        velmora::ShowInfoBox();
        return velmora::EndBeforeToolkitTeardown(0);
    }

    const auto app = MakeApplication<velmora::GuardedApplication>(argc, argv);

    velmora::OutermostFailure failure;
    try {
        const int code = RunCalculator();
        failure = velmora::TakeOutermostFailure();
        if (!failure.failure) return velmora::EndBeforeToolkitTeardown(code);
    } catch (...) {
        failure = {std::current_exception(), velmora::CurrentRaiseAddress()};
    }
    const std::string programFile = QCoreApplication::applicationFilePath().toStdString();
    velmora::ShowFailureBox(QString::fromStdString(velmora::DescribeFailure(failure.failure, programFile, failure.address)));
    return velmora::EndBeforeToolkitTeardown(1);
}
