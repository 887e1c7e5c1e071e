/*
 * Gives the optional operations neutral defaults: no panel, action or view, an arrow cursor, and
 * events passed on. setView() discards its argument and view() stays null, so a subclass that
 * needs its view must override both.
 */
#include "host/gui/Interactor.h"

namespace zvr {

Interactor::Interactor() = default;
Interactor::~Interactor() = default;

std::string Interactor::category() const { return INTERACTOR_CATEGORY; }
std::string Interactor::icon() const { return DEFAULT_INTERACTOR_ICON; }
QWidget* Interactor::configurationWidget() const { return nullptr; }
unsigned int Interactor::priority() const { return 0; }
QAction* Interactor::action() const { return nullptr; }
View* Interactor::view() const { return nullptr; }
QCursor Interactor::cursor() const { return QCursor(Qt::ArrowCursor); }
void Interactor::construct() {}
void Interactor::setView(View*) {}
void Interactor::install(QObject*) {}
void Interactor::uninstall() {}
void Interactor::undoIsDone() {}
bool Interactor::eventFilter(QObject*, QEvent*) { return false; }

} // namespace zvr
