#include "Classes/server/TagStripper.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kNoTagStripperIndex = std::numeric_limits<std::size_t>::max();

// One run of the stripping. Characters live in a doubly linked list (index
// `text.size()` is its head), so removing a tag costs its own length. Every
// ">" of the text has a state: how far its run, read from the right, still
// follows a path of the trie, and the earliest pass that removes it.
class TagStripperRun {
public:
    explicit TagStripperRun(std::string_view text) : text_(text), head_(text.size()) {}

    std::string run() {
        collectTags();
        if (tagLengths_.empty()) {
            return std::string(text_);
        }
        linkCharacters();
        for (std::size_t gt = 0; gt < gts_.size(); ++gt) {
            walk(gt, 0);
        }
        while (!queue_.empty()) {
            removeTagsOfPass(queue_.top().first);
        }
        std::string result;
        result.reserve(text_.size());
        for (std::size_t c = next_[head_]; c != head_; c = next_[c]) {
            result.push_back(text_[c]);
        }
        return result;
    }

private:
    struct GtState {
        std::size_t position = 0;
        // The leftmost character read so far and the trie node it led to.
        std::size_t frontier = 0;
        std::size_t node = 0;
        bool dead = false;
        bool alive = true;
        std::size_t bestPass = kNoTagStripperIndex;
        std::size_t bestLength = 0;
        std::size_t previous = 0;
        std::size_t next = 0;
    };

    // The tags in scan order (one pass each, repeats included) and the trie
    // of the distinct ones, reversed and without their ">".
    void collectTags() {
        std::unordered_map<std::string_view, std::size_t> ids;
        // Every tag ends at its own ">", and the trie has at most one node
        // per character of the distinct tags.
        const auto closings = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '>'));
        ids.reserve(closings);
        children_.reserve(std::min(text_.size(), 4 * closings));
        std::size_t position = 0;
        while (position < text_.size()) {
            const std::size_t open = text_.find('<', position);
            if (open == std::string_view::npos) {
                break;
            }
            const std::size_t close = text_.find('>', open);
            if (close == std::string_view::npos) {
                break;
            }
            const std::string_view tag = text_.substr(open, close - open + 1);
            auto [found, added] = ids.try_emplace(tag, tagLengths_.size());
            if (added) {
                addToTrie(tag, found->second);
                tagLengths_.push_back(tag.size());
            }
            tagOfPass_.push_back(found->second);
            position = close;
        }
        indexPassesByTag();
    }

    // Pass p (from 1) is the tag tagOfPass_[p - 1]; the passes of tag t are
    // passes_[passStart_[t]] to passes_[passStart_[t + 1] - 1], in order.
    void indexPassesByTag() {
        passStart_.assign(tagLengths_.size() + 1, 0);
        for (const std::size_t tag : tagOfPass_) {
            ++passStart_[tag + 1];
        }
        for (std::size_t tag = 0; tag < tagLengths_.size(); ++tag) {
            passStart_[tag + 1] += passStart_[tag];
        }
        passes_.resize(tagOfPass_.size());
        std::vector<std::size_t> filled(passStart_.begin(), passStart_.end() - 1);
        for (std::size_t pass = 1; pass <= tagOfPass_.size(); ++pass) {
            passes_[filled[tagOfPass_[pass - 1]]++] = pass;
        }
    }

    void addToTrie(std::string_view tag, std::size_t id) {
        if (terminals_.empty()) {
            terminals_.push_back(kNoTagStripperIndex);
        }
        std::size_t node = 0;
        for (std::size_t i = tag.size() - 1; i-- > 0;) {
            const auto key = childKey(node, tag[i]);
            auto [found, added] = children_.try_emplace(key, terminals_.size());
            if (added) {
                terminals_.push_back(kNoTagStripperIndex);
            }
            node = found->second;
        }
        terminals_[node] = id;
    }

    static std::uint64_t childKey(std::size_t node, char c) {
        return (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
    }

    // A ring through the head: the head's next is the first character and
    // its previous the last.
    void linkCharacters() {
        const std::size_t count = text_.size() + 1;
        previous_.resize(count);
        next_.resize(count);
        for (std::size_t c = 0; c < count; ++c) {
            previous_[c] = c == 0 ? head_ : c - 1;
            next_[c] = c == head_ ? 0 : c + 1;
            if (c < text_.size() && text_[c] == '>') {
                GtState state;
                state.position = c;
                state.frontier = c;
                gts_.push_back(state);
            }
        }
        // The ">"s form a list of their own; its end marker stands for both
        // ends.
        const std::size_t end = gts_.size();
        for (std::size_t gt = 0; gt < end; ++gt) {
            gts_[gt].previous = gt == 0 ? end : gt - 1;
            gts_[gt].next = gt + 1;
        }
    }

    // Reads the run of `gt` further to the left, up to the ">" before it or
    // the start, noting each tag it now ends with. `pass` is the last pass
    // done: a tag found now removes it only in a later pass.
    void walk(std::size_t gt, std::size_t pass) {
        GtState& state = gts_[gt];
        for (;;) {
            const std::size_t c = previous_[state.frontier];
            if (c == head_ || text_[c] == '>') {
                return;
            }
            const auto child = children_.find(childKey(state.node, text_[c]));
            if (child == children_.end()) {
                state.dead = true;
                return;
            }
            state.node = child->second;
            state.frontier = c;
            if (text_[c] == '<' && terminals_[state.node] != kNoTagStripperIndex) {
                offer(gt, terminals_[state.node], pass);
            }
        }
    }

    void offer(std::size_t gt, std::size_t tag, std::size_t pass) {
        const auto first = passes_.begin() + static_cast<std::ptrdiff_t>(passStart_[tag]);
        const auto last = passes_.begin() + static_cast<std::ptrdiff_t>(passStart_[tag + 1]);
        const auto later = std::upper_bound(first, last, pass);
        if (later == last || *later >= gts_[gt].bestPass) {
            return;
        }
        gts_[gt].bestPass = *later;
        gts_[gt].bestLength = tagLengths_[tag];
        queue_.emplace(*later, gt);
    }

    // A pass removes every occurrence that the text before it holds, so all
    // removals of a pass are made before any ">" is read further.
    void removeTagsOfPass(std::size_t pass) {
        batch_.clear();
        while (!queue_.empty() && queue_.top().first == pass) {
            const std::size_t gt = queue_.top().second;
            queue_.pop();
            if (gts_[gt].alive && gts_[gt].bestPass == pass) {
                batch_.push_back(gt);
            }
        }
        lengthened_.clear();
        for (const std::size_t gt : batch_) {
            removeTag(gt);
        }
        for (const std::size_t gt : lengthened_) {
            if (gt != gts_.size() && gts_[gt].alive && !gts_[gt].dead) {
                walk(gt, pass);
            }
        }
    }

    void removeTag(std::size_t gt) {
        GtState& state = gts_[gt];
        std::size_t c = state.position;
        for (std::size_t removed = 0; removed < state.bestLength; ++removed) {
            const std::size_t before = previous_[c];
            next_[before] = next_[c];
            previous_[next_[c]] = before;
            c = before;
        }
        state.alive = false;
        const std::size_t end = gts_.size();
        if (state.previous != end) {
            gts_[state.previous].next = state.next;
        }
        if (state.next != end) {
            gts_[state.next].previous = state.previous;
        }
        // The text left in front of this ">" now belongs to the next one.
        lengthened_.push_back(state.next);
    }

    std::string_view text_;
    std::size_t head_;
    std::vector<std::size_t> tagLengths_;
    std::vector<std::size_t> tagOfPass_;
    std::vector<std::size_t> passStart_;
    std::vector<std::size_t> passes_;
    std::unordered_map<std::uint64_t, std::size_t> children_;
    std::vector<std::size_t> terminals_;
    std::vector<std::size_t> previous_;
    std::vector<std::size_t> next_;
    std::vector<GtState> gts_;
    using PassAndGt = std::pair<std::size_t, std::size_t>;
    std::priority_queue<PassAndGt, std::vector<PassAndGt>, std::greater<>> queue_;
    std::vector<std::size_t> batch_;
    std::vector<std::size_t> lengthened_;
};

} // namespace

std::string TagStripper::strip(std::string_view text) {
    return TagStripperRun(text).run();
}
