/*
 * Claims C++ ownership, so that QML's garbage collector never deletes a shared model.
 */
#include "controls/ObservableObject.h"

#include <QQmlEngine>

ObservableObject::ObservableObject() {
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}
