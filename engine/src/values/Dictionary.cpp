/*
 * Implements a reference-counted handle to a hash map that remembers insertion order. index maps a
 * key to a slot in order, and order owns the boxed entries, so lookups go through the hash while
 * keys() and values() follow the slots. Erasing leaves a null slot that a walk over order must
 * skip, which is why size() counts index and not order.
 */
#include "ValueInternals.hpp"

namespace godot {

using detail::VariantOps;

namespace detail {

// A new key goes to the end with a nil value; a key already present keeps its slot and its value.
Variant &DictionaryData::insert(const Variant &key) {
	auto it = index.find(key);
	if (it != index.end()) return order[it->second]->value;
	Variant k = key; // key may be a reference into this very dictionary
	order.push_back(std::unique_ptr<DictionaryEntry>(new DictionaryEntry{k, Variant()}));
	index.emplace(std::move(k), order.size() - 1);
	return order.back()->value;
}

// Closes the gaps without changing the order of entries and rewrites the slot of each one moved.
// With slots A, null, C, entry C moves from 2 to 1 and its index value becomes 1; the boxes
// themselves stay put, so references to values hold.
void DictionaryData::compact() {
	size_t w = 0;
	for (size_t r = 0; r < order.size(); r++) {
		if (!order[r]) continue;
		if (w != r) {
			order[w] = std::move(order[r]);
			index.find(order[w]->key)->second = w;
		}
		w++;
	}
	order.resize(w);
	dead = 0;
}

} // namespace detail

Dictionary::Dictionary() : _p(new detail::DictionaryData) {}
Dictionary::Dictionary(const Dictionary &o) : _p(o._p) { _p->refs++; }
Dictionary &Dictionary::operator=(const Dictionary &o) {
	Dictionary keep(o);
	std::swap(_p, keep._p);
	return *this;
}
Dictionary::~Dictionary() {
	if (--_p->refs == 0) delete _p;
}

int Dictionary::size() const { return int(_p->index.size()); }
bool Dictionary::empty() const { return _p->index.empty(); }
bool Dictionary::has(const Variant &key) const { return _p->index.count(key) != 0; }
bool Dictionary::has_all(const Array &keys) const {
	for (int i = 0; i < keys.size(); i++)
		if (!has(keys[i])) return false;
	return true;
}
Variant Dictionary::get(const Variant &key, const Variant &def) const {
	auto it = _p->index.find(key);
	return it == _p->index.end() ? def : _p->order[it->second]->value;
}
// The object is const here, so the const operator[] is chosen and a missing key gives nil without
// being inserted; the non-const one would add it.
Variant Dictionary::get(const Variant &key) const { return (*this)[key]; }
Variant &Dictionary::operator[](const Variant &key) { return _p->insert(key); }
const Variant &Dictionary::operator[](const Variant &key) const {
	auto it = _p->index.find(key);
	return it == _p->index.end() ? _p->nil : _p->order[it->second]->value;
}
bool Dictionary::erase(const Variant &key) {
	auto it = _p->index.find(key);
	if (it == _p->index.end()) return false;
	// Unlink first: destroying the entry may release the caller's key.
	std::unique_ptr<detail::DictionaryEntry> gone = std::move(_p->order[it->second]);
	_p->index.erase(it);
	_p->dead++;
	// Waits until the null slots exceed both 16 and the number of live entries: 17 gaps beside 10
	// entries trigger it, beside 20 they do not.
	if (_p->dead > 16 && _p->dead > _p->index.size()) _p->compact();
	return true;
}
Array Dictionary::keys() const {
	Array a;
	for (const auto &e : _p->order)
		if (e) a.append(e->key);
	return a;
}
Array Dictionary::values() const {
	Array a;
	for (const auto &e : _p->order)
		if (e) a.append(e->value);
	return a;
}
void Dictionary::clear() {
	// Move out first so re-entrant access during destruction sees an empty dictionary.
	auto order = std::move(_p->order);
	auto index = std::move(_p->index);
	_p->order.clear();
	_p->index.clear();
	_p->dead = 0;
}
Dictionary Dictionary::duplicate(bool deep) const {
	VariantOps::Path path;
	return VariantOps::dict_duplicate(*this, deep, path);
}
bool Dictionary::is_same(const Dictionary &o) const { return _p == o._p; }
bool Dictionary::operator==(const Dictionary &o) const {
	VariantOps::Path path;
	return VariantOps::dict_equal(*this, o, path);
}
bool Dictionary::operator!=(const Dictionary &o) const { return !(*this == o); }
uint32_t Dictionary::hash() const {
	VariantOps::Path path;
	return VariantOps::dict_hash(*this, path);
}

} // namespace godot
