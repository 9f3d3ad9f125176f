/*
 * Puts label, price and current stock side by side in a table and treats the rows alike. Each row
 * is judged by itself, so one short material leaves the colours of the others alone.
 */
#include "game/raft/price_labels.hpp"

#include <string>

#include "engine/label.hpp"
#include "game/state/data_controller.hpp"
#include "game/state/other_utilities.hpp"

namespace raft::game {

void showPrice(const Cost& price, engine::Label* wood, engine::Label* plastic, engine::Label* metal,
               const engine::Colour& covered, const engine::Colour& shortColour) {
    const struct {
        engine::Label* label;
        double amount;
        double stock;
    } rows[] = {{wood, price.wood, DataController::wood},
                {plastic, price.plastic, DataController::plastic},
                {metal, price.metal, DataController::metal}};
    for (const auto& row : rows) {
        if (row.label == nullptr) {
            continue;
        }
        std::string text = OtherUtilities::addCommaToValue(row.amount);
        // An unchanged text is not assigned again, so repeated refreshes leave it untouched.
        if (row.label->text != text) {
            row.label->text = std::move(text);
        }
        // Stock exactly equal to the price counts as covered.
        row.label->colour = row.stock >= row.amount ? covered : shortColour;
    }
}

}  // namespace raft::game
