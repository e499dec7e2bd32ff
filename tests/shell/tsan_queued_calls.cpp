// Linked into the shell's tests when they are built with ThreadSanitizer.
//
// Debian's Qt is not built with ThreadSanitizer, so the lock that guards Qt's
// queue of posted events is invisible to it, and a call that the worker
// queues to the window thread looks unsynchronized: the worker builds the
// call's functor and its captures, the window thread runs and frees it. This
// file states what Qt's queue guarantees, that queuing a call happens before
// its delivery, and nothing more. A suppression could only hide such reports
// by naming the port's own code, which would hide its real races too.
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

using InvokeMethodImpl = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);

// Runs before Qt delivers any event to an object of the window thread.
class QueuedCallDelivery : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) __tsan_acquire(receiver);
    return false;
  }
};

void WatchQueuedCallDelivery() { qApp->installEventFilter(new QueuedCallDelivery(qApp)); }
Q_COREAPP_STARTUP_FUNCTION(WatchQueuedCallDelivery)

}  // namespace

// Every functor-based QMetaObject::invokeMethod of the program lands here
// first: the functor is complete, and Qt is about to queue it for `object`.
bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret) {
  static const auto qtInvokeMethodImpl = reinterpret_cast<InvokeMethodImpl>(dlsym(
      RTLD_NEXT,
      "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv"));
  __tsan_release(object);
  return qtInvokeMethodImpl(object, slot, type, ret);
}
