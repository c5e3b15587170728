#include "styles/Playset3/Kids3.h"

#include "engine/NotYetBuilt.h"

namespace {

constexpr LocalizedStringRow kNames[] = {
    {0x0406, "Festtid"},
    {0x0407, "Partyzeit"},
    {0x0409, "Party Time"},
    {0x0C0A, "Hora de fiesta"},
    {0x040B, "Juhlahetki"},
    {0x040C, "C'est la fête"},
    {0x0410, "Si fa festa"},
    {0x0411, "パーティータイム"},
    {0x0412, "파티 타임"},
    {0x0413, "Feest!"},
    {0x0414, "Festtid"},
    {0x0816, "Hora da festa"},
    {0x0416, "Hora da festa"},
    {0x041D, "Kalastid"},
    {0x0804, "派对时光"},
    {0x0404, "派對時光"},
    {0, ""},
};

constexpr LocalizedStringRow kDescriptions[] = {
    {0x0406, "Mønstrede overgange i ti festfarver og fødselsdagslys, der klinger."},
    {0x0407, "Gemusterte Blenden in zehn Partyfarben und klingende Geburtstagskerzen."},
    {0x0409, "Patterned wipes in ten party colors, and birthday candles that ding."},
    {0x0C0A, "Cortinillas con dibujos en diez colores de fiesta y velas de cumpleaños que tintinean."},
    {0x040B, "Kuviollisia pyyhkäisyjä kymmenessä juhlavärissä ja kilahtelevia syntymäpäiväkynttilöitä."},
    {0x040C, "Des volets à motifs en dix couleurs de fête et des bougies d'anniversaire qui tintent."},
    {0x0410, "Tendine a motivi in dieci colori di festa e candeline di compleanno che tintinnano."},
    {0x0411, "10色のパーティーカラーの模様ワイプと、チリンと鳴る誕生日のろうそく。"},
    {0x0412, "열 가지 파티 색상의 무늬 와이프와 딩동 울리는 생일 촛불."},
    {0x0413, "Veegovergangen met patronen in tien feestkleuren en tingelende verjaardagskaarsjes."},
    {0x0414, "Mønstrede overganger i ti festfarger og bursdagslys som kimer."},
    {0x0816, "Cortinas com padrões em dez cores de festa e velas de aniversário que tilintam."},
    {0x0416, "Transições com padrões em dez cores de festa e velas de aniversário que tilintam."},
    {0x041D, "Mönstrade svep i tio kalasfärger och födelsedagsljus som plingar."},
    {0x0804, "十种派对色彩的图案划像，还有叮当作响的生日蜡烛。"},
    {0x0404, "十種派對色彩的圖案劃像，還有叮噹作響的生日蠟燭。"},
    {0, ""},
};

}  // namespace

Kids3::Kids3() {
  nameTable_.SetTable(kNames);
  descriptionTable_.SetTable(kDescriptions);
}

void Kids3::SetupStyle() { throw NotYetBuiltError("Kids3::SetupStyle"); }
