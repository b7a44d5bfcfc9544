// The faces and hair styles the composite data offers new characters, from
// the constant tables' choices.
#include <gtest/gtest.h>

#include "qm/composite/composite.h"
#include "qm/const/constappear.h"
#include "qm/const/tests/consttest.h"

TEST(CompositeData, FacesAndHairStylesOfNewCharacters) {
    // Race 0 offers 4 faces to women of profession 2, race 1 three with hair styles 9 and 2.
    auto row = [](unsigned race, unsigned faces, std::vector<uint32_t> styles) {
        std::vector<uint32_t> r = {(race * 2 + 1) * 11 + 2, faces, (uint32_t)styles.size()};
        r.insert(r.end(), styles.begin(), styles.end());
        r.resize(3 + CONST_APPEARANCE_HAIR_STYLES_MAX);
        return r;
    };
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_APPEARANCE_STYLES, Rows({row(0, 4, {}), row(1, 3, {9, 2})})}})));
    TArray<uint32_t> ids;
    EXPECT_EQ(CompositeDataGetIds(COMPOSITE_TYPE_FACE_FEMALE, 1, 2, &ids), 3u);
    ASSERT_EQ(ids.Count(), 3u);
    // Faces are numbered through the races.
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(CompositeDataGetType(ids[i]), COMPOSITE_TYPE_FACE_FEMALE);
        EXPECT_EQ(ids[i] & ((1u << COMPOSITE_TYPE_SHIFT) - 1), 4 + i);
    }
    EXPECT_EQ(CompositeDataGetIds(COMPOSITE_TYPE_HAIR_FEMALE, 1, 2, &ids), 2u);
    EXPECT_EQ(ids[0], COMPOSITE_TYPE_HAIR_FEMALE << COMPOSITE_TYPE_SHIFT | 9);
    EXPECT_EQ(CompositeDataGetIds(COMPOSITE_TYPE_FACE_MALE, 1, 2, &ids), 0u);
    EXPECT_EQ(ids.Count(), 0u);
    ConstTablesReset();
}
