#include "styles/Playset4/Kids4.h"

#include "engine/NotYetBuilt.h"

namespace {

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Tegneseriehelte"},
    {0x0407, "Comic-Helden"},
    {0x0409, "Comic Heroes"},
    {0x0C0A, "Héroes de cómic"},
    {0x040B, "Sarjakuvasankarit"},
    {0x040C, "Héros de BD"},
    {0x0410, "Eroi dei fumetti"},
    {0x0411, "コミックヒーロー"},
    {0x0412, "만화 영웅"},
    {0x0413, "Stripsterren"},
    {0x0414, "Tegneseriehelter"},
    {0x0816, "Heróis da banda desenhada"},
    {0x0416, "Heróis dos quadrinhos"},
    {0x041D, "Seriehjältar"},
    {0x0804, "漫画英雄"},
    {0x0404, "漫畫英雄"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Superhelte, pirater og drager springer gennem tegneseriescener med klare glimt i takt med musikken."},
    {0x0407, "Superhelden, Piraten und Drachen springen durch Comic-Szenen, mit hellen Blitzen im Takt."},
    {0x0409, "Superheroes, pirates and dragons leap through comic-strip scenes, with bright flashes on the beat."},
    {0x0C0A, "Superhéroes, piratas y dragones saltan por escenas de cómic, con destellos al ritmo de la música."},
    {0x040B,
     "Supersankarit, merirosvot ja lohikäärmeet loikkivat sarjakuvakohtausten läpi, ja välähdykset seuraavat rytmiä."},
    {0x040C,
     "Des super-héros, des pirates et des dragons bondissent dans des scènes de bande dessinée, avec des éclairs en "
     "rythme."},
    {0x0410, "Supereroi, pirati e draghi saltano tra scene a fumetti, con lampi di luce a tempo."},
    {0x0411, "スーパーヒーローや海賊、ドラゴンがマンガ風のシーンを駆け抜け、リズムに合わせて光がはじけます。"},
    {0x0412, "슈퍼히어로와 해적, 용이 만화 같은 장면을 누비고, 박자에 맞춰 빛이 번쩍입니다."},
    {0x0413, "Superhelden, piraten en draken springen door stripscènes, met felle flitsen op de maat."},
    {0x0414, "Superhelter, pirater og drager hopper gjennom tegneseriescener, med klare glimt i takt."},
    {0x0816, "Super-heróis, piratas e dragões saltam por cenas de banda desenhada, com clarões ao ritmo da música."},
    {0x0416, "Super-heróis, piratas e dragões saltam por cenas de quadrinhos, com flashes no ritmo da música."},
    {0x041D, "Superhjältar, pirater och drakar hoppar genom seriescener, med klara blixtar i takt."},
    {0x0804, "超级英雄、海盗和恶龙跃过漫画场景，闪光随节拍亮起。"},
    {0x0404, "超級英雄、海盜和惡龍躍過漫畫場景，閃光隨節拍亮起。"},
    {0, ""},
};

}  // namespace

Kids4::Kids4() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids4::SetupStyle() { throw NotYetBuiltError("Kids4::SetupStyle"); }
