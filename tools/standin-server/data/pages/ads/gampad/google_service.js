// The stand-in's advertising tag. The banner page calls it in the order
// below; it fills each slot with one of the stand-in's own banner images
// (drawn by the ad service from ads.json), linked to that banner's address.
// Nothing here reaches beyond the stand-in.
//
// For tests it keeps what the page asked for in window.adService and sets
// window.adSlotsReady once every slot's image has loaded (window.adSlotFailed
// when one could not).
(function () {
  'use strict';

  // This file is served at <server>/pages/ads/gampad/; the banner images at
  // <server>/images/ads/.
  var tag = document.currentScript;
  var serverRoot = tag && tag.src ? tag.src.replace(/pages\/ads\/gampad\/[^\/]*$/, '') : '/';

  // The slot name ends in the user's activity word; each word has a sponsor
  // banner, as the ad service's getBannerAd gives one by activity.
  var stripBanners = {
    Wind: { image: 'pasquil_320x45', href: 'http://ads.example.com/pasquil' },
    Kite: { image: 'ondrel_320x45', href: 'http://ads.example.com/ondrel' },
    Sail: { image: 'marvento_320x45', href: 'http://ads.example.com/marvento' },
    Fish: { image: 'fish_320x45', href: 'http://ads.example.com/fish' }
  };
  var houseStrip = { image: 'house_320x45', href: 'http://ads.example.com/velmora/upgrade' };
  var houseTower = { image: 'house_160x600', href: 'http://ads.example.com/velmora/upgrade' };

  var service = {
    publisher: null,
    enabled: false,
    iframeRendering: false,
    slots: []
  };
  window.adService = service;
  window.adSlotsReady = false;
  window.adSlotFailed = false;

  function bannerFor(slotName, width, height) {
    if (height > width) {
      return houseTower;
    }
    var word = String(slotName).replace(/^.*_/, '');
    return Object.prototype.hasOwnProperty.call(stripBanners, word) ? stripBanners[word] : houseStrip;
  }

  function updateReady() {
    window.adSlotsReady = service.slots.length > 0 && service.slots.every(function (slot) {
      return slot.loaded;
    });
  }

  window.GS_googleAddAdSenseService = function (publisher) {
    service.publisher = String(publisher);
  };

  window.GS_googleEnableAllServices = function () {
    service.enabled = true;
  };

  // The real tag would draw the slot in a frame of its own; a link and an
  // image in the page show the same.
  window.GA_googleUseIframeRendering = function () {
    service.iframeRendering = true;
  };

  window.GA_googleFillSlotWithSize = function (publisher, slotName, width, height) {
    var banner = bannerFor(slotName, Number(width), Number(height));
    var slot = {
      publisher: String(publisher),
      name: String(slotName),
      width: Number(width),
      height: Number(height),
      image: banner.image,
      href: banner.href,
      loaded: false
    };
    service.slots.push(slot);

    var link = document.createElement('a');
    link.className = 'ad-slot';
    link.href = banner.href;
    link.style.display = 'block';
    link.style.width = slot.width + 'px';
    link.style.height = slot.height + 'px';
    var image = document.createElement('img');
    image.alt = '';
    image.width = slot.width;
    image.height = slot.height;
    image.style.display = 'block';
    image.style.border = '0';
    image.onload = function () {
      slot.loaded = true;
      updateReady();
    };
    image.onerror = function () {
      window.adSlotFailed = true;
    };
    image.src = serverRoot + 'images/ads/' + banner.image + '.png';
    link.appendChild(image);

    // In place of the script that asked, as the page expects the slot there.
    var caller = document.currentScript;
    if (caller && caller.parentNode) {
      caller.parentNode.insertBefore(link, caller);
    } else {
      document.body.appendChild(link);
    }
  };
})();
