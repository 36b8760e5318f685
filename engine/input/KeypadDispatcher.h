// Delivers the phone's back and menu keys to registered delegates.
#pragma once

#include <vector>

namespace engine {

/// Something that reacts to the back key and the menu key.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    /// The back key was pressed.
    virtual void keyBackClicked() {}
    /// The menu key was pressed.
    virtual void keyMenuClicked() {}
};

/// The keys a host reports.
enum class KeypadKey { Back, Menu };

/// Every registered delegate gets each key, in the order they registered.
class KeypadDispatcher {
public:
    /// Registers `delegate` (retained when it is a Ref); registering twice has no effect.
    void addDelegate(KeypadDelegate* delegate);
    /// Unregisters `delegate`, at once even during a dispatch.
    void removeDelegate(KeypadDelegate* delegate);
    /// Unregisters everything.
    void removeAllDelegates();
    /// Whether `delegate` is registered.
    bool isRegistered(const KeypadDelegate* delegate) const;
    /// Delivers a key press.
    void dispatchKey(KeypadKey key);
    ~KeypadDispatcher();

private:
    std::vector<KeypadDelegate*> m_delegates;
};

} // namespace engine
