#include "styles/Playset6/Kids6.h"

#include "engine/NotYetBuilt.h"

namespace {

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Sov sødt"},
    {0x0407, "Süße Träume"},
    {0x0409, "Sweet Dreams"},
    {0x0C0A, "Dulces sueños"},
    {0x040B, "Kauniita unia"},
    {0x040C, "Fais de beaux rêves"},
    {0x0410, "Sogni d'oro"},
    {0x0411, "おやすみなさい"},
    {0x0412, "좋은 꿈 꿔"},
    {0x0413, "Slaap lekker"},
    {0x0414, "Sov godt"},
    {0x0816, "Bons sonhos"},
    {0x0416, "Bons sonhos"},
    {0x041D, "Sov gott"},
    {0x0804, "甜甜的梦"},
    {0x0404, "甜甜的夢"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Fugle, stjerner og får, der tælles, driver forbi med lange, bløde overgange mellem scenerne."},
    {0x0407, "Vögel, Sterne und Schäfchen ziehen vorbei, mit langen, sanften Überblendungen zwischen den Szenen."},
    {0x0409, "Birds, stars and counting sheep drift by, with long, soft fades between the scenes."},
    {0x0C0A, "Pájaros, estrellas y ovejas que contar pasan flotando, con fundidos largos y suaves entre las escenas."},
    {0x040B,
     "Linnut, tähdet ja laskettavat lampaat leijuvat ohi, ja kohtaukset vaihtuvat pitkin, pehmein häivytyksin."},
    {0x040C,
     "Des oiseaux, des étoiles et des moutons à compter passent doucement, avec de longs fondus entre les scènes."},
    {0x0410, "Uccellini, stelle e pecorelle da contare fluttuano via, con lunghe dissolvenze morbide tra le scene."},
    {0x0411, "鳥や星、数えるひつじがふんわり流れ、シーンの間を長くやさしいフェードでつなぎます。"},
    {0x0412, "새와 별, 세는 양들이 두둥실 지나가고, 장면 사이는 길고 부드러운 페이드로 이어집니다."},
    {0x0413,
     "Vogels, sterren en schaapjes om te tellen drijven voorbij, met lange, zachte overgangen tussen de scènes."},
    {0x0414, "Fugler, stjerner og sauer å telle svever forbi, med lange, myke overtoninger mellom scenene."},
    {0x0816, "Pássaros, estrelas e ovelhas para contar passam a flutuar, com longas transições suaves entre as cenas."},
    {0x0416,
     "Passarinhos, estrelas e carneirinhos para contar passam flutuando, com transições longas e suaves entre as "
     "cenas."},
    {0x041D, "Fåglar, stjärnor och får att räkna svävar förbi, med långa, mjuka övertoningar mellan scenerna."},
    {0x0804, "小鸟、星星和数不完的绵羊缓缓飘过，场景之间以柔和的长淡化转场。"},
    {0x0404, "小鳥、星星和數不完的綿羊緩緩飄過，場景之間以柔和的長淡化轉場。"},
    {0, ""},
};

}  // namespace

Kids6::Kids6() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids6::SetupStyle() { throw NotYetBuiltError("Kids6::SetupStyle"); }
