#pragma once

#include <memory>

#include <QObject>

/// The base of every model that QML binds to. It is shared-owned, never owned by QML, because its work may outlive
/// its page. All its properties may share the one signal `changed`:
///
///     Q_PROPERTY(QString sTitle MEMBER _sTitle NOTIFY changed)
///     Set(_sTitle, sNew);
///
/// A list, or a value that changes many times a second, gets a signal of its own.
class ObservableObject : public QObject, public std::enable_shared_from_this<ObservableObject> {
    Q_OBJECT

public:
    ObservableObject();

signals:
    void changed();

protected:
    /// Stores `value` and notifies if it is new. Tells whether it was.
    template <typename Member, typename Value>
    bool Set(Member& member, Value&& value) {
        if (member == value) return false;
        member = std::forward<Value>(value);
        emit changed();
        return true;
    }
};
