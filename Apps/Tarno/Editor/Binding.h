#pragma once

#include <functional>
#include <utility>

namespace tarno {

// A two-way binding: reads and writes a value that lives elsewhere (a field
// of the window's document), so that the editor always sees and changes the
// current value, never a copy taken when it was made. An unbound binding
// reads a default-constructed value and ignores writes.
template <typename T> class Binding
{
public:
    Binding() = default;
    Binding(std::function<T()> get, std::function<void(const T&)> set)
        : m_get(std::move(get)), m_set(std::move(set))
    {
    }

    // Binds to a variable that must outlive every copy of the binding.
    static Binding to(T& variable)
    {
        return Binding([&variable] { return variable; }, [&variable](const T& value) { variable = value; });
    }

    bool isBound() const { return bool(m_get); }
    T get() const { return m_get ? m_get() : T{}; }
    void set(const T& value) const
    {
        if (m_set) {
            m_set(value);
        }
    }

private:
    std::function<T()> m_get;
    std::function<void(const T&)> m_set;
};

} // namespace tarno
