// The picker's window as the window tests open it: four names, an empty folder of its own,
// shown and exposed; and the helpers every one of them uses.
#pragma once

#include <memory>
#include <utility>

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "pellora/app.hpp"
#include "pellora/config.hpp"
#include "pellora/gui/main_window.hpp"
#include "pellora/solver.hpp"

namespace pellora {

class PickerWindow {
  protected:
    void open() {
        App app(PathsConfig{"picks.cho", "names.txt"}, {"Anna", "Bob", "Cara", "Dan"},
                base_.path().toStdString());
        window_ = std::make_unique<MainWindow>(std::move(app));
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void close() { window_.reset(); }

    App& app() { return window_->app(); }
    template <typename T>
    T* child(const QString& name = {}) {
        auto* found = window_->findChild<T*>(name);
        if (!found) qFatal("no child %s", qPrintable(name));
        return found;
    }
    // Shows a finished run that printed `out` and `err`.
    void setResult(const QString& out, const QString& err) {
        store_result(*app().solver_result, finished_run(out.toStdString(), err.toStdString()));
        window_->refresh();
    }

    QTemporaryDir base_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace pellora
