// Linked into the shell's tests when they are built with ThreadSanitizer.
//
// Debian's Qt is not built with ThreadSanitizer, so the lock of Qt's event
// queue and the reference count of a queued call are invisible to it. A call
// that the worker queues to the window thread then looks unsynchronized: the
// worker builds the call's functor and its captures, the window thread runs
// it, and whichever drops the last reference frees it. A suppression could
// only hide such reports by naming the port's own code, which would hide its
// real races too. Instead every functor-based QMetaObject::invokeMethod of the
// program is wrapped here so that ThreadSanitizer learns what Qt guarantees,
// and nothing more: building the call happens before running it, and running
// it happens before freeing it.
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <QObject>

namespace {

using InvokeMethodImpl = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);

// Stands in for the program's functor in Qt's queue.
class HandOff : public QtPrivate::QSlotObjectBase {
 public:
  explicit HandOff(QtPrivate::QSlotObjectBase* call) : QSlotObjectBase(&Impl), call_(call) {}

 private:
  static void Impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret) {
    auto* handOff = static_cast<HandOff*>(self);
    __tsan_acquire(handOff);
    switch (which) {
      case Call:
        handOff->call_->call(receiver, args);
        __tsan_release(handOff);
        break;
      case Destroy:
        handOff->call_->destroyIfLastRef();
        delete handOff;
        break;
      case Compare:
        *ret = false;  // only disconnect compares, and a queued call is never connected
        break;
    }
  }

  QtPrivate::QSlotObjectBase* call_;
};

}  // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret) {
  static const auto qtInvokeMethodImpl = reinterpret_cast<InvokeMethodImpl>(dlsym(
      RTLD_NEXT,
      "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv"));
  auto* handOff = new HandOff(slot);
  __tsan_release(handOff);
  return qtInvokeMethodImpl(object, handOff, type, ret);
}
